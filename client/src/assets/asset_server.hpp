#pragma once
// The table each asset collection is derived from, and access to the engine's asset server for
// loading and creating the collections from it.

#include <engine/assets/asset_server.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace client::assets {

// One file of a collection: its path under the asset root and the field that keeps its handle.
template <class Collection, class T>
struct AssetFile {
    std::string_view path;
    engine::Handle<T> Collection::*member;
};

}  // namespace client::assets

namespace client::assets::detail {

// The AssetServer resource; stops the client with "Cannot get AssetServer" when it is missing.
engine::AssetServer& asset_server(engine::World& world);

// Requests every file of the table in table order; the handles to watch.
template <class Collection, class T>
std::vector<engine::UntypedHandle> load_files(engine::World& world, std::span<const AssetFile<Collection, T>> files) {
    auto& server = asset_server(world);
    std::vector<engine::UntypedHandle> handles;
    handles.reserve(files.size());
    for (const auto& f : files) handles.emplace_back(server.load<T>(world, std::string(f.path)));
    return handles;
}

// Sets each field of the table to the handle of its file (the same path gives the same handle).
template <class Collection, class T>
void set_fields(engine::World& world, std::span<const AssetFile<Collection, T>> files, Collection& out) {
    auto& server = asset_server(world);
    for (const auto& f : files) out.*f.member = server.load<T>(world, std::string(f.path));
}

}  // namespace client::assets::detail
