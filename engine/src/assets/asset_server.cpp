#include "engine/assets/asset_server.hpp"

#include <map>

#include "asset_slots.hpp"

namespace engine {

struct AssetServer::Impl {
    Impl(std::shared_ptr<AssetReader> reader, std::size_t threads, AssetLoaders loaders)
        : reader(reader), loaders(loaders), slots(std::move(reader), threads, std::move(loaders)) {}
    std::shared_ptr<AssetReader> reader;
    AssetLoaders loaders;
    detail::AssetSlots slots;
    std::map<std::pair<std::type_index, std::uint64_t>, std::uint64_t> slot_of_entry;
};

AssetServer::AssetServer(std::shared_ptr<AssetReader> reader, std::size_t threads, AssetLoaders loaders)
    : impl_(std::make_unique<Impl>(std::move(reader), threads, std::move(loaders))) {}
AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;
AssetServer::~AssetServer() = default;

std::optional<std::uint64_t> AssetServer::known_entry(const std::string& path, std::type_index type) const {
    auto slot = impl_->slots.find(path, type);
    if (!slot) return std::nullopt;
    return impl_->slots.slot(*slot).asset_id;
}

void AssetServer::start(const std::string& path, std::type_index type, std::uint64_t entry) {
    std::uint64_t slot;
    if (auto known = impl_->slots.find(path, type)) {
        slot = *known;
        impl_->slot_of_entry.erase({type, impl_->slots.slot(slot).asset_id});
        impl_->slots.restart(slot, entry);
    } else {
        slot = impl_->slots.create(path, type, entry);
    }
    impl_->slot_of_entry[{type, entry}] = slot;
}

LoadState AssetServer::load_state(std::type_index type, std::uint64_t entry) const {
    auto it = impl_->slot_of_entry.find({type, entry});
    return it == impl_->slot_of_entry.end() ? LoadState::NotLoaded : impl_->slots.slot(it->second).state;
}

std::string AssetServer::path(std::type_index type, std::uint64_t entry) const {
    auto it = impl_->slot_of_entry.find({type, entry});
    return it == impl_->slot_of_entry.end() ? std::string() : impl_->slots.slot(it->second).path;
}

std::size_t AssetServer::pending() const {
    return impl_->slots.pending();
}

std::optional<std::uint64_t> AssetServer::byte_size(const std::string& path) const {
    return impl_->reader->byte_size(path);
}

void AssetServer::update(World& world) {
    impl_->slots.poll(
        [&](detail::AssetSlot& slot, std::unique_ptr<detail::ErasedAsset> asset) {
            auto loader = impl_->loaders.find(slot.type);
            return loader != nullptr && loader->insert(world, slot.asset_id, std::move(asset));
        },
        [](const detail::AssetSlot& slot) { log::error("Failed to load asset \"{}\": {}", slot.path, slot.error); });
}

}  // namespace engine
