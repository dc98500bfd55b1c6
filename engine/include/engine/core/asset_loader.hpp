#pragma once
// Asset loaders by file extension. The module that owns an asset type registers its loader here;
// the asset server's loader threads pick a loader by the path's extension and its system moves the
// decoded asset into the type's store. Registration and the server's start may come in any order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Decodes the complete bytes of the file at `path` into an asset, or returns the reason it
// cannot. Runs on loader threads, so it must not touch the world.
template <class T>
using AssetLoadFn =
    std::function<std::variant<T, std::string>(std::vector<std::uint8_t> bytes, const std::string& path)>;

namespace detail {

// A decoded asset of some type, on its way from a loader thread to its store.
struct ErasedAsset {
    virtual ~ErasedAsset() = default;
};
template <class T>
struct BoxedAsset final : ErasedAsset {
    explicit BoxedAsset(T v) : value(std::move(v)) {}
    T value;
};
using ErasedLoadFn = std::function<std::variant<std::unique_ptr<ErasedAsset>, std::string>(
    std::vector<std::uint8_t> bytes, const std::string& path)>;
// Moves a decoded asset into the store entry `entry`; false when the store or the entry is gone.
using AssetInserter = std::function<bool(World&, std::uint64_t entry, std::unique_ptr<ErasedAsset>)>;

struct LoaderEntry {
    std::type_index type;
    std::string type_name;
    ErasedLoadFn load;
    AssetInserter insert;
};

}  // namespace detail

// Resource: the loaders by extension (without the dot, case-insensitive). Copies share one
// registry, so the asset server keeps seeing later registrations; safe for concurrent lookups and
// registrations.
class AssetLoaders {
public:
    AssetLoaders();

    // Uses `load` for files whose extension is listed; a later registration of an extension
    // replaces the earlier one.
    template <class T>
    void add(const std::vector<std::string>& extensions, AssetLoadFn<T> load);

    // The loader for `path`: its extension is everything after the first dot of the file name,
    // and the longest registered suffix of it wins ("theme.json" before "json"); null if none.
    std::shared_ptr<const detail::LoaderEntry> find(const std::string& path) const;
    // The latest loader registered for assets of `type`, or null.
    std::shared_ptr<const detail::LoaderEntry> find(std::type_index type) const;

private:
    void add_entry(const std::vector<std::string>& extensions, std::shared_ptr<const detail::LoaderEntry> entry);

    struct Registry;
    std::shared_ptr<Registry> registry_;
};

// Registers Assets<T> (if needed) and a loader for T in the app's AssetLoaders.
template <class T>
void register_asset_loader(App& app, const std::vector<std::string>& extensions, AssetLoadFn<T> load);

// ---------------------------------------------------------------------------------------------
// Implementation

template <class T>
void AssetLoaders::add(const std::vector<std::string>& extensions, AssetLoadFn<T> load) {
    detail::ErasedLoadFn erased = [load = std::move(load)](std::vector<std::uint8_t> bytes, const std::string& path)
        -> std::variant<std::unique_ptr<detail::ErasedAsset>, std::string> {
        auto result = load(std::move(bytes), path);
        if (auto* err = std::get_if<std::string>(&result)) return std::move(*err);
        return std::make_unique<detail::BoxedAsset<T>>(std::get<0>(std::move(result)));
    };
    detail::AssetInserter insert = [](World& world, std::uint64_t entry, std::unique_ptr<detail::ErasedAsset> asset) {
        auto store = world.get_resource_mut<Assets<T>>();
        if (!store) return false;
        Handle<T> h = store.read().handle(entry);
        if (!h) return false;  // every handle was dropped while it loaded
        store->insert(h, std::move(static_cast<detail::BoxedAsset<T>&>(*asset).value));
        return true;
    };
    add_entry(extensions, std::make_shared<const detail::LoaderEntry>(detail::LoaderEntry{
                              typeid(T), ::engine::detail::type_name<T>(), std::move(erased), std::move(insert)}));
}

template <class T>
void register_asset_loader(App& app, const std::vector<std::string>& extensions, AssetLoadFn<T> load) {
    add_assets<T>(app);
    app.init_resource<AssetLoaders>();
    app.world().resource_mut<AssetLoaders>().bypass_change_detection().add<T>(extensions, std::move(load));
}

}  // namespace engine
