#include "asset_slots.hpp"

namespace engine::detail {

AssetSlots::AssetSlots(std::shared_ptr<AssetReader> reader, std::size_t threads, AssetLoaders loaders)
    : reader_(std::move(reader)), loaders_(std::move(loaders)), threads_(threads) {}

std::optional<std::uint64_t> AssetSlots::find(const std::string& path, std::type_index type) const {
    auto it = by_key_.find(Key{path, type});
    if (it == by_key_.end()) return std::nullopt;
    return it->second;
}

std::uint64_t AssetSlots::create(const std::string& path, std::type_index type, std::uint64_t asset_id) {
    const std::uint64_t id = slots_.size();
    by_key_.emplace(Key{path, type}, id);
    slots_.push_back(AssetSlot{path, type, LoadState::Loading, {}, asset_id, 0});
    submit(id);
    return id;
}

void AssetSlots::restart(std::uint64_t slot, std::uint64_t asset_id) {
    AssetSlot& s = slots_[slot];
    s.asset_id = asset_id;
    s.state = LoadState::Loading;
    s.error.clear();
    submit(slot);
}

void AssetSlots::submit(std::uint64_t slot) {
    AssetSlot& s = slots_[slot];
    s.ticket = next_ticket_++;
    ticket_slot_[s.ticket] = slot;
    if (!pool_) pool_ = std::make_unique<LoadPool>(threads_, reader_, loaders_);
    pool_->submit(LoadJob{s.ticket, s.path, s.type});
}

void AssetSlots::poll(const std::function<bool(AssetSlot&, std::unique_ptr<ErasedAsset>)>& loaded,
                      const std::function<void(const AssetSlot&)>& failed) {
    if (!pool_) return;
    for (LoadOutcome& done : pool_->drain()) {
        auto it = ticket_slot_.find(done.id);
        if (it == ticket_slot_.end()) continue;
        AssetSlot& s = slots_[it->second];
        ticket_slot_.erase(it);
        if (s.ticket != done.id) continue;  // superseded by a later load of the same slot
        if (done.asset) {
            s.state = loaded(s, std::move(done.asset)) ? LoadState::Loaded : LoadState::NotLoaded;
        } else {
            s.state = LoadState::Failed;
            s.error = std::move(done.error);
            failed(s);
        }
    }
}

}  // namespace engine::detail
