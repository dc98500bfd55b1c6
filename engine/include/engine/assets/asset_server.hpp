#pragma once
// The asset server (a resource): typed handles by path, loads on worker threads, per-handle load
// state, loaders chosen by file extension from the app's AssetLoaders. Systems only ask and poll;
// the server's own system moves finished loads into their Assets<T> stores in the First phase of
// every frame and logs each failure as `Failed to load asset "<path>": <reason>`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/assets/asset_reader.hpp"
#include "engine/assets/load_state.hpp"
#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/asset_loader.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

// A handle of any asset type; keeps its entry alive like the typed handle it was made from.
class UntypedHandle {
public:
    UntypedHandle() = default;
    template <class T>
    UntypedHandle(Handle<T> h)  // NOLINT: implicit by design, collections list mixed handles
        : type_(typeid(T)), id_(h.id()), keep_(std::make_shared<Handle<T>>(std::move(h))) {}

    std::type_index type() const { return type_; }
    // The entry id within its store (0 for an empty handle).
    std::uint64_t id() const { return id_; }
    // The typed handle, or an empty one when T is not the handle's type.
    template <class T>
    Handle<T> typed() const {
        if (!keep_ || type_ != std::type_index(typeid(T))) return {};
        return *static_cast<const Handle<T>*>(keep_.get());
    }

private:
    std::type_index type_ = typeid(void);
    std::uint64_t id_ = 0;
    std::shared_ptr<const void> keep_;
};

namespace detail {
class AssetSlots;
}  // namespace detail

class AssetServer {
public:
    // A server reading from `reader` with `threads` loader threads (started at the first load),
    // decoding with the loaders registered in `loaders` (also those registered later).
    explicit AssetServer(std::shared_ptr<AssetReader> reader, std::size_t threads = 8, AssetLoaders loaders = {});
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;
    ~AssetServer();

    // The handle of the asset at `path`: the same handle for the same path as long as any handle to
    // it lives; the first request starts the load. An empty handle (and an error log line) when
    // the world has no Assets<T>.
    template <class T>
    Handle<T> load(World& world, const std::string& path);

    // The load state of a handle from load(); NotLoaded for any other handle.
    template <class T>
    LoadState load_state(const Handle<T>& h) const {
        return load_state(std::type_index(typeid(T)), h.id());
    }
    LoadState load_state(const UntypedHandle& h) const { return load_state(h.type(), h.id()); }
    // The path of a handle from load(), or "" for any other handle.
    template <class T>
    std::string path(const Handle<T>& h) const {
        return path(std::type_index(typeid(T)), h.id());
    }
    // Loads still on the loader threads or not yet moved into their stores.
    std::size_t pending() const;
    // The source's size of the file at `path`, when it knows it without reading the file (a hint
    // for the order of requests: loads start in request order).
    std::optional<std::uint64_t> byte_size(const std::string& path) const;

    // Moves finished loads into their stores and logs failures (run by the asset plugin).
    void update(World& world);

private:
    // The store entry of an earlier request of (path, type), if any.
    std::optional<std::uint64_t> known_entry(const std::string& path, std::type_index type) const;
    void start(const std::string& path, std::type_index type, std::uint64_t entry);
    LoadState load_state(std::type_index type, std::uint64_t entry) const;
    std::string path(std::type_index type, std::uint64_t entry) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---------------------------------------------------------------------------------------------
// Implementation

template <class T>
Handle<T> AssetServer::load(World& world, const std::string& path) {
    auto store = world.get_resource_mut<Assets<T>>();
    if (!store) {
        log::error("Cannot load asset \"{}\": no store for {}", path, ::engine::detail::type_name<T>());
        return {};
    }
    Assets<T>& assets = store.bypass_change_detection();
    if (auto entry = known_entry(path, std::type_index(typeid(T)))) {
        if (Handle<T> h = assets.handle(*entry)) return h;
    }
    Handle<T> h = assets.reserve();
    start(path, std::type_index(typeid(T)), h.id());
    return h;
}

}  // namespace engine
