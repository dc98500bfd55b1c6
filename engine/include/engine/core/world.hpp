#pragma once
// World: entities, components, resources, change ticks, hierarchy and the command queue.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/detail/storage.hpp"
#include "engine/core/detail/type_name.hpp"
#include "engine/core/detail/unique_function.hpp"
#include "engine/core/entity.hpp"
#include "engine/core/hierarchy.hpp"
#include "engine/core/mut.hpp"
#include "engine/core/name.hpp"
#include "engine/core/tick.hpp"

namespace engine {

namespace detail {
// True if no type appears twice among `Ts`.
template <class... Ts>
constexpr bool all_distinct() {
    if constexpr (sizeof...(Ts) < 2) {
        return true;
    } else {
        return []<class T, class... Rest>(std::type_identity<T>, std::type_identity<Rest>...) {
            return (!std::is_same_v<T, Rest> && ...) && all_distinct<Rest...>();
        }(std::type_identity<Ts>{}...);
    }
}
}  // namespace detail

template <class... Terms>
class Query;
template <class M>
class Messages;

class World {
public:
    // An empty world: no entities, no resources, change tick 1.
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- entities ---
    // Creates an entity with the given components (all stamped added at the current tick).
    template <class... Cs>
    Entity spawn(Cs&&... components);
    // True if `e` was spawned and not despawned.
    bool is_alive(Entity e) const;
    // Despawns `e` and all its descendants; false if `e` was not alive.
    bool despawn(Entity e);
    // Number of alive entities.
    std::size_t entity_count() const { return alive_count_; }
    // Number of entities that have a C component.
    template <class C>
    std::size_t count() const {
        const auto* s = storage_if<C>();
        return s ? s->live() : 0;
    }
    // Reserves room for `n` more entities and, for each type in Cs, `n` more components.
    template <class... Cs>
    void reserve(std::size_t n);
    // All alive entities in index order.
    std::vector<Entity> entities() const;

    // --- components ---
    // Adds or replaces a component; replacing counts as changed, not added. False if `e` is dead.
    template <class C>
    bool insert(Entity e, C&& component);
    // Adds or replaces several components.
    template <class C0, class C1, class... Cs>
    bool insert(Entity e, C0&& c0, C1&& c1, Cs&&... rest);
    // Removes a component; false if absent.
    template <class C>
    bool remove(Entity e);
    // Removes a component and returns it.
    template <class C>
    std::optional<C> take(Entity e);
    // True if `e` is alive and has C.
    template <class C>
    bool has(Entity e) const;
    // Read access; nullptr if absent.
    template <class C>
    const C* get(Entity e) const;
    // Write access that marks changed on use; empty if absent.
    template <class C>
    Mut<C> get_mut(Entity e);
    // Writes `value` only if absent or different; true if it wrote (added or changed).
    template <class C>
    bool set_if_neq(Entity e, C value);
    // Added and changed ticks of a component.
    template <class C>
    std::optional<ComponentTicks> component_ticks(Entity e) const;

    // --- queries (see query.hpp) ---
    // A query over the terms (Entity, const C, Mut<C>, Opt<...>) with filters (With, Without, Added, Changed).
    template <class... Terms, class... Filters>
    Query<Terms...> query(Filters... filters);

    // --- names and hierarchy ---
    // The entity's Name, or "" if none.
    std::string name_of(Entity e) const;
    // First alive entity with this Name (in Name insertion order).
    std::optional<Entity> find_by_name(std::string_view name) const;
    // Makes `child` a child of `parent` (last among its children); false if either is dead, they are
    // equal, or `parent` descends from `child`.
    bool set_parent(Entity child, Entity parent);
    // Detaches `child` from its parent; false if it had none.
    bool remove_parent(Entity child);
    // Parent of `e`, if any.
    std::optional<Entity> parent_of(Entity e) const;
    // Children of `e` (empty if none).
    std::vector<Entity> children_of(Entity e) const;
    // All descendants of `e`, depth-first, parents before children.
    std::vector<Entity> descendants_of(Entity e) const;

    // --- resources ---
    // Inserts or replaces a resource; replacing counts as changed, not added.
    template <class R>
    void insert_resource(R&& value);
    // Inserts a default-constructed resource if absent.
    template <class R>
    void init_resource();
    // Removes a resource; false if absent.
    template <class R>
    bool remove_resource();
    // Removes a resource and returns it.
    template <class R>
    std::optional<R> take_resource();
    // True if the resource exists.
    template <class R>
    bool has_resource() const;
    // Read access; checked failure if absent.
    template <class R>
    const R& resource() const;
    // Write access marking changed on use; checked failure if absent.
    template <class R>
    Mut<R> resource_mut();
    // Read access; nullptr if absent.
    template <class R>
    const R* get_resource() const;
    // Write access; empty if absent.
    template <class R>
    Mut<R> get_resource_mut();
    // Added and changed ticks of a resource.
    template <class R>
    std::optional<ComponentTicks> resource_ticks() const;

    // --- messages (see message.hpp) ---
    // Writes a message; checked failure if the message type was not registered.
    template <class M>
    void write_message(M message);

    // --- change ticks ---
    // The tick writes are stamped with now.
    Tick change_tick() const { return change_tick_; }
    // Advances the change clock and returns the new tick.
    Tick increment_change_tick() {
        if (++change_tick_ - last_tick_check_ >= detail::kTickCheckInterval) clamp_ticks();
        return change_tick_;
    }
    // Moves the clock on by `n` ticks, as `n` increments would.
    Tick advance_change_tick(Tick n);
    // The last-run tick Added/Changed filters compare against (the running system's; 0 outside systems).
    Tick last_run_tick() const { return last_run_; }
    // Sets the reference tick for Added/Changed; returns the previous one. Used by the system runner.
    Tick set_last_run_tick(Tick t) { return std::exchange(last_run_, t); }

    // --- commands ---
    // Queues a deferred world change (see commands.hpp).
    void queue(detail::UniqueFunction<void(World&)> command) { commands_.push_back(std::move(command)); }
    // Applies queued commands in order (including ones queued while applying); then squeezes storages.
    void flush_commands();
    // Number of queued commands.
    std::size_t queued_commands() const { return commands_.size(); }

    // Not API: typed storage access for queries.
    template <class C>
    detail::Storage<C>* storage_if() const;
    template <class C>
    detail::Storage<C>& storage();
    // Not API: alive entity index range for entity-only queries.
    std::uint32_t entity_slots() const { return static_cast<std::uint32_t>(generations_.size()); }
    Entity entity_at_slot(std::uint32_t index) const;
    // Not API: bumped by every add or removal of a component (any type).
    std::uint64_t structure_version() const { return structure_version_; }
    // Not API: true if `other` holds, slot for slot, the same entities as `driver` (cached per layout).
    bool layouts_match(const detail::StorageBase* driver, const detail::StorageBase* other) const;

private:
    struct ResourceBase {
        virtual ~ResourceBase() = default;
        detail::StoredTick added = 0;
        detail::StoredTick changed = 0;
    };
    template <class R>
    struct ResourceBox final : ResourceBase {
        explicit ResourceBox(R&& v) : value(std::move(v)) {}
        R value;
    };

    Entity allocate() {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(generations_.size());
            generations_.push_back(0);
            alive_.push_back(0);
        }
        alive_[index] = 1;
        ++alive_count_;
        return Entity(index, generations_[index]);
    }
    void free_entity(Entity e);
    void clamp_ticks();
    detail::StorageBase* find_storage(const std::type_info& type) const;
    void despawn_one(Entity e);
    template <class R>
    ResourceBox<R>* resource_box() const;
    template <class R>
    [[noreturn]] static void missing_resource();

    detail::PodArray<std::uint32_t> generations_;
    detail::PodArray<std::uint8_t> alive_;
    std::vector<std::uint32_t> free_;
    std::size_t alive_count_ = 0;
    std::unordered_map<std::type_index, std::unique_ptr<detail::StorageBase>> storages_;
    mutable std::unordered_map<const std::type_info*, detail::StorageBase*> storage_cache_;
    mutable std::array<std::pair<const std::type_info*, detail::StorageBase*>, 64> storage_lines_{};
    struct LayoutMatch {
        std::uint64_t driver_version;
        std::uint64_t other_version;
        bool match;
    };
    struct PairHash {
        std::size_t operator()(const std::pair<const void*, const void*>& p) const noexcept {
            return std::hash<const void*>{}(p.first) * 31 + std::hash<const void*>{}(p.second);
        }
    };
    mutable std::unordered_map<std::pair<const void*, const void*>, LayoutMatch, PairHash> layout_matches_;
    std::unordered_map<std::type_index, std::unique_ptr<ResourceBase>> resources_;
    std::vector<detail::UniqueFunction<void(World&)>> commands_;
    Tick change_tick_ = 1;
    Tick last_run_ = 0;
    Tick last_tick_check_ = 0;
    std::uint64_t structure_version_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Implementation

template <class C>
detail::Storage<C>* World::storage_if() const {
    // Fast path keyed by the type_info address; find_storage consults the maps and refills the line.
    const std::type_info* key = &typeid(C);
    const auto& line = storage_lines_[(reinterpret_cast<std::uintptr_t>(key) >> 4) % storage_lines_.size()];
    if (line.first == key) [[likely]]
        return static_cast<detail::Storage<C>*>(line.second);
    return static_cast<detail::Storage<C>*>(find_storage(typeid(C)));
}

template <class C>
detail::Storage<C>& World::storage() {
    if (auto* s = storage_if<C>()) return *s;
    auto& slot = storages_[std::type_index(typeid(C))];
    if (!slot) {
        slot = std::make_unique<detail::Storage<C>>();
        slot->set_shared_version(&structure_version_);
    }
    storage_cache_.emplace(&typeid(C), slot.get());
    return *static_cast<detail::Storage<C>*>(slot.get());
}

template <class... Cs>
Entity World::spawn(Cs&&... components) {
    Entity e = allocate();
    if constexpr (sizeof...(Cs) > 0) {
        // A fresh entity has no components yet: push directly (a repeated type replaces).
        constexpr bool distinct = detail::all_distinct<std::decay_t<Cs>...>();
        auto add = [&]<class C>(C&& c) {
            using T = std::decay_t<C>;
            auto& s = storage<T>();
            if (!distinct && s.find(e) != detail::kNoSlot) {
                insert(e, std::forward<C>(c));
            } else {
                T tmp(std::forward<C>(c));
                s.push(e, std::move(tmp), change_tick_);
            }
        };
        (add(std::forward<Cs>(components)), ...);
    }
    return e;
}

template <class... Cs>
void World::reserve(std::size_t n) {
    generations_.reserve(generations_.size() + n);
    alive_.reserve(alive_.size() + n);
    (storage<Cs>().reserve(n), ...);
}

template <class C>
bool World::insert(Entity e, C&& component) {
    using T = std::decay_t<C>;
    if (!is_alive(e)) return false;
    auto& s = storage<T>();
    std::uint32_t slot = s.find(e);
    if (slot != detail::kNoSlot) {
        T tmp(std::forward<C>(component));
        s.at(slot).~T();
        ::new (static_cast<void*>(&s.at(slot))) T(std::move(tmp));
        *s.changed_ptr(slot) = detail::store_tick(change_tick_);
        return true;
    }
    T tmp(std::forward<C>(component));
    s.push(e, std::move(tmp), change_tick_);
    return true;
}

template <class C0, class C1, class... Cs>
bool World::insert(Entity e, C0&& c0, C1&& c1, Cs&&... rest) {
    if (!is_alive(e)) return false;
    insert(e, std::forward<C0>(c0));
    insert(e, std::forward<C1>(c1));
    (insert(e, std::forward<Cs>(rest)), ...);
    return true;
}

template <class C>
bool World::remove(Entity e) {
    auto* s = storage_if<C>();
    return s && s->remove(e);
}

template <class C>
std::optional<C> World::take(Entity e) {
    auto* s = storage_if<C>();
    if (!s) return std::nullopt;
    std::uint32_t slot = s->find(e);
    if (slot == detail::kNoSlot) return std::nullopt;
    std::optional<C> out(std::move(s->at(slot)));
    s->remove(e);
    return out;
}

template <class C>
bool World::has(Entity e) const {
    auto* s = storage_if<C>();
    return s && s->contains(e);
}

template <class C>
const C* World::get(Entity e) const {
    auto* s = storage_if<C>();
    if (!s) return nullptr;
    std::uint32_t slot = s->find(e);
    return slot == detail::kNoSlot ? nullptr : &s->at(slot);
}

template <class C>
Mut<C> World::get_mut(Entity e) {
    auto* s = storage_if<C>();
    if (!s) return {};
    std::uint32_t slot = s->find(e);
    if (slot == detail::kNoSlot) return {};
    return Mut<C>(&s->at(slot), s->changed_ptr(slot), change_tick_);
}

template <class C>
bool World::set_if_neq(Entity e, C value) {
    if (auto m = get_mut<C>(e)) return m.set_if_neq(std::move(value));
    return insert(e, std::move(value));
}

template <class C>
std::optional<ComponentTicks> World::component_ticks(Entity e) const {
    auto* s = storage_if<C>();
    if (!s) return std::nullopt;
    std::uint32_t slot = s->find(e);
    if (slot == detail::kNoSlot) return std::nullopt;
    return s->ticks_at(slot, change_tick_);
}

template <class R>
World::ResourceBox<R>* World::resource_box() const {
    auto it = resources_.find(std::type_index(typeid(R)));
    return it == resources_.end() ? nullptr : static_cast<ResourceBox<R>*>(it->second.get());
}

template <class R>
void World::missing_resource() {
    detail::fail("missing resource " + detail::type_name<R>());
}

template <class R>
void World::insert_resource(R&& value) {
    using T = std::decay_t<R>;
    auto box = std::make_unique<ResourceBox<T>>(T(std::forward<R>(value)));
    auto& slot = resources_[std::type_index(typeid(T))];
    box->added = slot ? slot->added : detail::store_tick(change_tick_);
    box->changed = detail::store_tick(change_tick_);
    slot = std::move(box);
}

template <class R>
void World::init_resource() {
    if (!has_resource<R>()) insert_resource(R{});
}

template <class R>
bool World::remove_resource() {
    return resources_.erase(std::type_index(typeid(R))) > 0;
}

template <class R>
std::optional<R> World::take_resource() {
    auto* box = resource_box<R>();
    if (!box) return std::nullopt;
    std::optional<R> out(std::move(box->value));
    remove_resource<R>();
    return out;
}

template <class R>
bool World::has_resource() const {
    return resource_box<R>() != nullptr;
}

template <class R>
const R& World::resource() const {
    auto* box = resource_box<R>();
    if (!box) missing_resource<R>();
    return box->value;
}

template <class R>
Mut<R> World::resource_mut() {
    auto* box = resource_box<R>();
    if (!box) missing_resource<R>();
    return Mut<R>(&box->value, &box->changed, change_tick_);
}

template <class R>
const R* World::get_resource() const {
    auto* box = resource_box<R>();
    return box ? &box->value : nullptr;
}

template <class R>
Mut<R> World::get_resource_mut() {
    auto* box = resource_box<R>();
    if (!box) return {};
    return Mut<R>(&box->value, &box->changed, change_tick_);
}

template <class R>
std::optional<ComponentTicks> World::resource_ticks() const {
    auto* box = resource_box<R>();
    if (!box) return std::nullopt;
    return ComponentTicks{detail::load_tick(box->added, change_tick_), detail::load_tick(box->changed, change_tick_)};
}

}  // namespace engine

#include "engine/core/message.hpp"
#include "engine/core/query.hpp"
