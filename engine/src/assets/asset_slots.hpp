#pragma once
// Internal: the bookkeeping of the asset server, one slot per (path, type) ever requested, and
// the loader threads they feed. Not API.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/load_state.hpp"
#include "load_pool.hpp"

namespace engine::detail {

struct AssetSlot {
  std::string path;
  std::type_index type;
  LoadState state = LoadState::NotLoaded;
  std::string error;  // the reason of the last failure
};

class AssetSlots {
 public:
  AssetSlots(std::shared_ptr<AssetReader> reader, std::size_t threads);

  // The slot of (path, type) and whether it was created by this call; a new slot is queued for
  // loading at once.
  std::pair<std::uint64_t, bool> request(const std::string& path, std::type_index type);
  const AssetSlot& slot(std::uint64_t id) const { return slots_[id]; }
  std::optional<std::uint64_t> find(const std::string& path, std::type_index type) const;
  LoaderRegistry& loaders() { return *loaders_; }

  // Moves finished loads into their slots. Calls `loaded` for each success, `failed` for each
  // failure (after the slot has its new state).
  void poll(const std::function<void(std::uint64_t, ErasedAsset&)>& loaded,
            const std::function<void(const AssetSlot&)>& failed);
  // Loads still on the loader threads.
  std::size_t pending() const { return pool_ ? pool_->pending() : 0; }

 private:
  struct Key {
    std::string path;
    std::type_index type;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<std::string>{}(k.path) ^ (k.type.hash_code() * 31);
    }
  };

  std::shared_ptr<AssetReader> reader_;
  std::shared_ptr<LoaderRegistry> loaders_ = std::make_shared<LoaderRegistry>();
  std::size_t threads_;
  std::vector<AssetSlot> slots_;
  std::unordered_map<Key, std::uint64_t, KeyHash> by_key_;
  std::unique_ptr<LoadPool> pool_;  // started with the first request
};

}  // namespace engine::detail
