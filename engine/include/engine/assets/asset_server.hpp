#pragma once
// The asset server (a resource): typed handles by path, loads on worker threads, per-handle load
// state, loaders chosen by file extension. Systems only ask and poll; the server's own system
// moves finished loads into their Assets<T> stores in the First phase of every frame and logs
// each failure as `Failed to load asset "<path>": <reason>`.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "engine/assets/asset_reader.hpp"
#include "engine/assets/load_state.hpp"
#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace engine {

// Decodes the complete bytes of the file at `path` into an asset, or returns the reason it
// cannot. Runs on loader threads, so it must not touch the world.
template <class T>
using AssetLoadFn =
    std::function<std::variant<T, std::string>(std::vector<std::uint8_t> bytes, const std::string& path)>;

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
}  // namespace detail

class AssetServer {
public:
    // A server reading from `reader` with `threads` loader threads (started at the first load).
    explicit AssetServer(std::shared_ptr<AssetReader> reader, std::size_t threads = 8);
    AssetServer(AssetServer&&) noexcept;
    AssetServer& operator=(AssetServer&&) noexcept;
    ~AssetServer();

    // Uses `load` for files whose extension (case-insensitive, without the dot) is listed; a later
    // registration of an extension replaces the earlier one. Assets<T> must be registered.
    template <class T>
    void register_loader(const std::vector<std::string>& extensions, AssetLoadFn<T> load);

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

    // Moves finished loads into their stores and logs failures (run by the asset plugin).
    void update(World& world);

private:
    using Inserter = std::function<bool(World&, std::uint64_t, std::unique_ptr<detail::ErasedAsset>)>;
    void add_loader(const std::vector<std::string>& extensions, std::type_index type, std::string type_name,
                    detail::ErasedLoadFn load, Inserter insert);
    // The store entry of an earlier request of (path, type), if any.
    std::optional<std::uint64_t> known_entry(const std::string& path, std::type_index type) const;
    void start(const std::string& path, std::type_index type, std::uint64_t entry);
    LoadState load_state(std::type_index type, std::uint64_t entry) const;
    std::string path(std::type_index type, std::uint64_t entry) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers Assets<T> (if needed) and a loader for T with the app's asset server.
template <class T>
void register_asset_loader(App& app, const std::vector<std::string>& extensions, AssetLoadFn<T> load);

// ---------------------------------------------------------------------------------------------
// Implementation

template <class T>
void AssetServer::register_loader(const std::vector<std::string>& extensions, AssetLoadFn<T> load) {
    detail::ErasedLoadFn erased = [load = std::move(load)](std::vector<std::uint8_t> bytes, const std::string& path)
        -> std::variant<std::unique_ptr<detail::ErasedAsset>, std::string> {
        auto result = load(std::move(bytes), path);
        if (auto* err = std::get_if<std::string>(&result)) return std::move(*err);
        return std::make_unique<detail::BoxedAsset<T>>(std::get<0>(std::move(result)));
    };
    Inserter insert = [](World& world, std::uint64_t entry, std::unique_ptr<detail::ErasedAsset> asset) {
        auto store = world.get_resource_mut<Assets<T>>();
        if (!store) return false;
        Handle<T> h = store.read().handle(entry);
        if (!h) return false;  // every handle was dropped while it loaded
        store->insert(h, std::move(static_cast<detail::BoxedAsset<T>&>(*asset).value));
        return true;
    };
    add_loader(extensions, std::type_index(typeid(T)), ::engine::detail::type_name<T>(), std::move(erased),
               std::move(insert));
}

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

template <class T>
void register_asset_loader(App& app, const std::vector<std::string>& extensions, AssetLoadFn<T> load) {
    add_assets<T>(app);
    app.world().resource_mut<AssetServer>().bypass_change_detection().register_loader<T>(extensions, std::move(load));
}

}  // namespace engine
