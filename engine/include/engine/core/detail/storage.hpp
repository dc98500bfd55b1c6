#pragma once
// Not API: per-type component storage of the world.
//
// A sparse set: `sparse_` maps an entity index to its slot; slots keep insertion order. Removal leaves
// a hole (so removing while iterating is safe); holes are squeezed out, order kept, by `compact`,
// which the world calls only between systems, and before the slot buffer grows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "engine/core/detail/pod_array.hpp"
#include "engine/core/entity.hpp"
#include "engine/core/tick.hpp"

namespace engine::detail {

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

class StorageBase {
public:
    virtual ~StorageBase() = default;
    // Removes the component of `e`; false if it had none.
    virtual bool remove(Entity e) = 0;
    // Squeezes out holes, keeping order.
    virtual void compact() = 0;

    // Slot of `e`, or kNoSlot.
    std::uint32_t find(Entity e) const {
        if (e.index() < sparse_.size()) {
            std::uint32_t s = sparse_[e.index()];
            if (s != kNoSlot && entities_[s] == e) return s;
        }
        return kNoSlot;
    }
    // Slot of `e`, trying `hint` first (storages filled together share slots).
    std::uint32_t find_hint(Entity e, std::uint32_t hint) const {
        if (hint < entities_.size() && entities_[hint] == e) return hint;
        return find(e);
    }
    bool contains(Entity e) const { return find(e) != kNoSlot; }
    // Number of live components.
    std::size_t live() const { return entities_.size() - holes_; }
    // Number of holes among the slots.
    std::size_t holes() const { return holes_; }
    // Number of slots including holes.
    std::size_t slots() const { return entities_.size(); }
    Entity entity_at(std::uint32_t slot) const { return entities_[slot]; }
    // Ticks of a slot, `now` being the world's current tick.
    ComponentTicks ticks_at(std::uint32_t slot, Tick now) const {
        return ComponentTicks{load_tick(added_[slot], now), load_tick(changed_[slot], now)};
    }
    Tick added_at(std::uint32_t slot, Tick now) const { return load_tick(added_[slot], now); }
    Tick changed_at(std::uint32_t slot, Tick now) const { return load_tick(changed_[slot], now); }
    StoredTick* changed_ptr(std::uint32_t slot) { return &changed_[slot]; }
    // Moves ticks older than kMaxTickAge up to that age.
    void clamp_ticks(Tick now) {
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            added_[i] = clamp_tick(added_[i], now);
            changed_[i] = clamp_tick(changed_[i], now);
        }
    }
    bool needs_compaction() const { return holes_ > 16 && holes_ * 2 > entities_.size(); }
    // Bumped by every change of the slot layout (add, remove, compaction).
    std::uint64_t layout_version() const { return layout_version_; }
    // True if every slot of this storage holds the same entity (or hole) in `other`.
    bool same_layout_prefix_of(const StorageBase& other) const {
        if (other.entities_.size() < entities_.size()) return false;
        return std::equal(entities_.begin(), entities_.end(), other.entities_.begin());
    }
    // Reserves room for `n` more components.
    virtual void reserve(std::size_t n) = 0;
    // Counter bumped, besides this storage's own, by every layout change (the world's).
    void set_shared_version(std::uint64_t* counter) { shared_version_ = counter; }

protected:
    void bump_layout() {
        ++layout_version_;
        if (shared_version_) ++*shared_version_;
    }
    // The slot arrays have room (the typed storage reserves them with its data).
    std::uint32_t add_slot(Entity e, Tick tick) {
        auto slot = static_cast<std::uint32_t>(entities_.size());
        if (e.index() == sparse_.size()) {
            sparse_.push_back(slot);  // the usual case: the newest entity
        } else {
            if (e.index() > sparse_.size()) sparse_.resize(std::size_t{e.index()} + 1, kNoSlot);
            sparse_[e.index()] = slot;
        }
        bump_layout();
        entities_.push_back_reserved(e);
        added_.push_back_reserved(store_tick(tick));
        changed_.push_back_reserved(store_tick(tick));
        return slot;
    }
    void clear_slot(std::uint32_t slot) {
        bump_layout();
        sparse_[entities_[slot].index()] = kNoSlot;
        entities_[slot] = Entity::null();
        ++holes_;
    }

    PodArray<Entity> entities_;
    PodArray<StoredTick> added_;
    PodArray<StoredTick> changed_;
    PodArray<std::uint32_t> sparse_;
    std::size_t holes_ = 0;
    std::uint64_t layout_version_ = 0;
    std::uint64_t* shared_version_ = nullptr;
};

template <class C>
class Storage final : public StorageBase {
    static_assert(std::is_move_constructible_v<C>, "components must be move-constructible");

public:
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    ~Storage() override {
        for (std::uint32_t i = 0; i < entities_.size(); ++i)
            if (!entities_[i].is_null()) data_[i].~C();
        release(data_, capacity_);
    }

    C& at(std::uint32_t slot) { return data_[slot]; }
    const C& at(std::uint32_t slot) const { return data_[slot]; }
    C* data() { return data_; }
    const Entity* entities() const { return entities_.data(); }

    // Adds a component for `e` (which has none yet); returns its slot.
    std::uint32_t push(Entity e, C&& value, Tick tick) {
        if (entities_.size() == capacity_) {
            if (holes_ > 0) compact();
            if (entities_.size() == capacity_) grow();
        }
        auto slot = static_cast<std::uint32_t>(entities_.size());
        ::new (static_cast<void*>(data_ + slot)) C(std::move(value));
        add_slot(e, tick);
        return slot;
    }

    bool remove(Entity e) override {
        std::uint32_t slot = find(e);
        if (slot == kNoSlot) return false;
        data_[slot].~C();
        clear_slot(slot);
        if (slot + 1 == entities_.size()) trim_tail();
        return true;
    }

    // Moves the component of `e` out and removes it.
    bool take(Entity e, C& out) {
        std::uint32_t slot = find(e);
        if (slot == kNoSlot) return false;
        out = std::move(data_[slot]);
        return remove(e);
    }

    void compact() override {
        bump_layout();
        std::uint32_t j = 0;
        for (std::uint32_t i = 0; i < entities_.size(); ++i) {
            if (entities_[i].is_null()) continue;
            if (i != j) {
                ::new (static_cast<void*>(data_ + j)) C(std::move(data_[i]));
                data_[i].~C();
                entities_[j] = entities_[i];
                added_[j] = added_[i];
                changed_[j] = changed_[i];
                sparse_[entities_[j].index()] = j;
            }
            ++j;
        }
        entities_.resize(j);
        added_.resize(j);
        changed_.resize(j);
        holes_ = 0;
    }

    void reserve(std::size_t n) override {
        if (holes_ > 0) compact();
        std::size_t want = entities_.size() + n;
        if (want > capacity_) grow(want);
    }

private:
    void trim_tail() {
        while (!entities_.empty() && entities_.back().is_null()) {
            entities_.pop_back();
            added_.pop_back();
            changed_.pop_back();
            --holes_;
        }
    }
    // Trivially copyable components grow in place with realloc; others are moved one by one.
    static constexpr bool kRelocatable = std::is_trivially_copyable_v<C> && alignof(C) <= alignof(std::max_align_t);

    void grow(std::size_t at_least = 0) {
        std::size_t cap = capacity_ == 0 ? 16 : capacity_ * 2;
        if (cap < at_least) cap = at_least;
        if constexpr (kRelocatable) {
            data_ = static_cast<C*>(grow_buffer(static_cast<void*>(data_), capacity_ * sizeof(C), cap * sizeof(C)));
        } else {
            C* fresh = static_cast<C*>(::operator new (cap * sizeof(C), std::align_val_t{alignof(C)}));
            for (std::size_t i = 0; i < entities_.size(); ++i) {
                ::new (static_cast<void*>(fresh + i)) C(std::move(data_[i]));
                data_[i].~C();
            }
            release(data_, capacity_);
            data_ = fresh;
        }
        capacity_ = cap;
        entities_.reserve(cap);
        added_.reserve(cap);
        changed_.reserve(cap);
    }
    static void release(C* p, std::size_t capacity) {
        if (!p) return;
        if constexpr (kRelocatable) {
            free_buffer(static_cast<void*>(p), capacity * sizeof(C));
        } else {
            ::operator delete (p, std::align_val_t{alignof(C)});
        }
    }

    C* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace engine::detail
