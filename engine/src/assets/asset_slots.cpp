#include "asset_slots.hpp"

namespace engine::detail {

AssetSlots::AssetSlots(std::shared_ptr<AssetReader> reader, std::size_t threads)
    : reader_(std::move(reader)), threads_(threads) {}

std::pair<std::uint64_t, bool> AssetSlots::request(const std::string& path, std::type_index type) {
  auto [it, inserted] = by_key_.try_emplace(Key{path, type}, slots_.size());
  if (!inserted) return {it->second, false};
  slots_.push_back(AssetSlot{path, type, LoadState::Loading, {}});
  if (!pool_) pool_ = std::make_unique<LoadPool>(threads_, reader_, loaders_);
  pool_->submit(LoadJob{it->second, path, type});
  return {it->second, true};
}

std::optional<std::uint64_t> AssetSlots::find(const std::string& path, std::type_index type) const {
  auto it = by_key_.find(Key{path, type});
  if (it == by_key_.end()) return std::nullopt;
  return it->second;
}

void AssetSlots::poll(const std::function<void(std::uint64_t, ErasedAsset&)>& loaded,
                      const std::function<void(const AssetSlot&)>& failed) {
  if (!pool_) return;
  for (LoadOutcome& done : pool_->drain()) {
    AssetSlot& s = slots_[done.id];
    if (done.asset) {
      s.state = LoadState::Loaded;
      loaded(done.id, *done.asset);
    } else {
      s.state = LoadState::Failed;
      s.error = std::move(done.error);
      failed(s);
    }
  }
}

}  // namespace engine::detail
