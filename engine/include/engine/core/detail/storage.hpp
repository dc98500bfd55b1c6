#pragma once
// Not API: per-type component storage of the world.
//
// A sparse set: `sparse_` maps an entity index to its slot; slots keep insertion order. Removal leaves
// a hole (so removing while iterating is safe); holes are squeezed out, order kept, by `compact`,
// which the world calls only between systems, and before the slot buffer grows.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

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
    // Number of slots including holes.
    std::size_t slots() const { return entities_.size(); }
    Entity entity_at(std::uint32_t slot) const { return entities_[slot]; }
    ComponentTicks& ticks_at(std::uint32_t slot) { return ticks_[slot]; }
    const ComponentTicks& ticks_at(std::uint32_t slot) const { return ticks_[slot]; }
    bool needs_compaction() const { return holes_ > 16 && holes_ * 2 > entities_.size(); }

protected:
    std::uint32_t add_slot(Entity e, Tick tick) {
        auto slot = static_cast<std::uint32_t>(entities_.size());
        if (e.index() >= sparse_.size()) sparse_.resize(std::size_t{e.index()} + 1 + sparse_.size() / 2, kNoSlot);
        sparse_[e.index()] = slot;
        entities_.push_back(e);
        ticks_.push_back(ComponentTicks{tick, tick});
        return slot;
    }
    void clear_slot(std::uint32_t slot) {
        sparse_[entities_[slot].index()] = kNoSlot;
        entities_[slot] = Entity::null();
        ++holes_;
    }

    std::vector<Entity> entities_;
    std::vector<ComponentTicks> ticks_;
    std::vector<std::uint32_t> sparse_;
    std::size_t holes_ = 0;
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
    ComponentTicks* ticks() { return ticks_.data(); }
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
        std::uint32_t j = 0;
        for (std::uint32_t i = 0; i < entities_.size(); ++i) {
            if (entities_[i].is_null()) continue;
            if (i != j) {
                ::new (static_cast<void*>(data_ + j)) C(std::move(data_[i]));
                data_[i].~C();
                entities_[j] = entities_[i];
                ticks_[j] = ticks_[i];
                sparse_[entities_[j].index()] = j;
            }
            ++j;
        }
        entities_.resize(j);
        ticks_.resize(j);
        holes_ = 0;
    }

private:
    void trim_tail() {
        while (!entities_.empty() && entities_.back().is_null()) {
            entities_.pop_back();
            ticks_.pop_back();
            --holes_;
        }
    }
    void grow() {
        std::size_t cap = capacity_ == 0 ? 16 : capacity_ * 2;
        C* fresh = static_cast<C*>(::operator new(cap * sizeof(C), std::align_val_t{alignof(C)}));
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            ::new (static_cast<void*>(fresh + i)) C(std::move(data_[i]));
            data_[i].~C();
        }
        release(data_, capacity_);
        data_ = fresh;
        capacity_ = cap;
        entities_.reserve(cap);
        ticks_.reserve(cap);
    }
    static void release(C* p, std::size_t) {
        if (p) ::operator delete(p, std::align_val_t{alignof(C)});
    }

    C* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace engine::detail
