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
    std::string error;           // the reason of the last failure
    std::uint64_t asset_id = 0;  // the entry in the store of `type`
    std::uint64_t ticket = 0;    // the load whose outcome counts
};

class AssetSlots {
public:
    AssetSlots(std::shared_ptr<AssetReader> reader, std::size_t threads, AssetLoaders loaders);

    // The slot of (path, type), or nothing.
    std::optional<std::uint64_t> find(const std::string& path, std::type_index type) const;
    // A new slot for (path, type) bound to the store entry `asset_id`, queued for loading.
    std::uint64_t create(const std::string& path, std::type_index type, std::uint64_t asset_id);
    // Loads the slot again into the store entry `asset_id`; an earlier load still under way is
    // ignored when it finishes.
    void restart(std::uint64_t slot, std::uint64_t asset_id);
    const AssetSlot& slot(std::uint64_t id) const { return slots_[id]; }
    AssetSlot& slot_mut(std::uint64_t id) { return slots_[id]; }

    // Moves finished loads into their slots: calls `loaded` for each success (the slot is then
    // Loaded unless `loaded` returns false) and `failed` for each failure (the slot is Failed).
    void poll(const std::function<bool(AssetSlot&, std::unique_ptr<ErasedAsset>)>& loaded,
              const std::function<void(const AssetSlot&)>& failed);
    // Loads submitted and not yet polled.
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
    void submit(std::uint64_t slot);

    std::shared_ptr<AssetReader> reader_;
    AssetLoaders loaders_;
    std::size_t threads_;
    std::vector<AssetSlot> slots_;
    std::unordered_map<Key, std::uint64_t, KeyHash> by_key_;
    std::unordered_map<std::uint64_t, std::uint64_t> ticket_slot_;
    std::uint64_t next_ticket_ = 1;
    std::unique_ptr<LoadPool> pool_;  // started with the first load
};

}  // namespace engine::detail
