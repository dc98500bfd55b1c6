/*
 * Owns the entity slots, the component storages, the resources and the queued commands. An entity
 * is a slot index plus a generation; freeing a slot raises its generation, so older handles to it
 * stop counting as alive. The hierarchy is stored twice, as Parent on the child and Children on
 * the parent, and set_parent and remove_parent keep both sides in step. Despawning takes the whole
 * subtree along. Storage lookups go through caches of raw pointers into storages_.
 */
#include "engine/core/world.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

World::World() = default;

World::~World() {
    // Resources first: they may hold handles or entities but never storages.
    resources_.clear();
    // The cache and the lines point into storages_, so they are emptied before the storages are
    // destroyed.
    storage_cache_.clear();
    storage_lines_.fill({nullptr, nullptr});
    storages_.clear();
}

detail::StorageBase* World::find_storage(const std::type_info& type) const {
    detail::StorageBase* found = nullptr;
    // The cache is keyed by the address of the type_info, the map by type_index, which compares
    // types by value. Misses are not cached, so a storage created later is still found.
    if (auto it = storage_cache_.find(&type); it != storage_cache_.end()) {
        found = it->second;
    } else if (auto jt = storages_.find(std::type_index(type)); jt != storages_.end()) {
        found = jt->second.get();
        storage_cache_.emplace(&type, found);
    }
    // A direct-mapped slot that the latest lookup overwrites. The shift drops low address bits,
    // which tend to be equal because of alignment.
    if (found) storage_lines_[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % storage_lines_.size()] = {&type, found};
    return found;
}

void World::clamp_ticks() {
    for (auto& [type, storage] : storages_) storage->clamp_ticks(change_tick_);
    for (auto& [type, box] : resources_) {
        box->added = detail::clamp_tick(box->added, change_tick_);
        box->changed = detail::clamp_tick(box->changed, change_tick_);
    }
    last_tick_check_ = change_tick_;
}

Tick World::advance_change_tick(Tick n) {
    while (n > 0) {
        // Steps end exactly at the next check, so a large n cannot jump over a clamp. If the
        // interval were 1000 with 900 used, n = 250 would advance by 100, clamp, then advance by
        // 150.
        Tick step = std::min(n, detail::kTickCheckInterval - (change_tick_ - last_tick_check_));
        change_tick_ += step;
        n -= step;
        if (change_tick_ - last_tick_check_ >= detail::kTickCheckInterval) clamp_ticks();
    }
    return change_tick_;
}

// The entity must be alive: freeing a slot twice would put its index on the free list twice and
// hand it to two entities.
void World::free_entity(Entity e) {
    alive_[e.index()] = 0;
    ++generations_[e.index()];
    free_.push_back(e.index());
    --alive_count_;
}

bool World::is_alive(Entity e) const {
    // The bounds test must come before the two lookups, because a handle may carry any index.
    return !e.is_null() && e.index() < generations_.size() && alive_[e.index()] &&
           generations_[e.index()] == e.generation();
}

Entity World::entity_at_slot(std::uint32_t index) const {
    if (index >= generations_.size() || !alive_[index]) return Entity::null();
    return Entity(index, generations_[index]);
}

std::vector<Entity> World::entities() const {
    std::vector<Entity> out;
    out.reserve(alive_count_);
    for (std::uint32_t i = 0; i < generations_.size(); ++i)
        if (alive_[i]) out.emplace_back(i, generations_[i]);
    return out;
}

// Neither checks liveness nor unlinks the hierarchy; despawn does both around it.
void World::despawn_one(Entity e) {
    for (auto& [type, storage] : storages_) storage->remove(e);
    free_entity(e);
}

bool World::despawn(Entity e) {
    if (!is_alive(e)) return false;
    // Collected first, because the Children components that lead to the descendants vanish with
    // their entities.
    std::vector<Entity> family = descendants_of(e);
    // Takes the entity out of its parent's list, which would otherwise keep a dead child.
    remove_parent(e);
    despawn_one(e);
    for (Entity d : family)
        if (is_alive(d)) despawn_one(d);
    return true;
}

std::string World::name_of(Entity e) const {
    const Name* n = get<Name>(e);
    return n ? n->value : std::string();
}

std::optional<Entity> World::find_by_name(std::string_view name) const {
    auto* s = storage_if<Name>();
    if (!s) return std::nullopt;
    // A linear scan in slot order; with duplicate names the lowest slot wins.
    for (std::uint32_t i = 0; i < s->slots(); ++i) {
        Entity e = s->entity_at(i);
        if (!e.is_null() && s->at(i).value == name) return e;
    }
    return std::nullopt;
}

bool World::set_parent(Entity child, Entity parent) {
    if (!is_alive(child) || !is_alive(parent) || child == parent) return false;
    // Climbs from the new parent to the root. Meeting the child on the way means the link would
    // close a cycle. The climb ends because earlier calls refused such links too.
    for (Entity up = parent;;) {
        const Parent* p = get<Parent>(up);
        if (!p) break;
        if (p->entity == child) {
            log::warn("set_parent refused: {} descends from {}", parent, child);
            return false;
        }
        up = p->entity;
    }
    // Already linked: returning here keeps the child's place in the list and leaves the components
    // untouched.
    if (const Parent* old = get<Parent>(child); old && old->entity == parent) return true;
    remove_parent(child);
    insert(child, Parent{parent});
    if (auto kids = get_mut<Children>(parent)) {
        kids->entities.push_back(child);
    } else {
        insert(parent, Children{{child}});
    }
    return true;
}

bool World::remove_parent(Entity child) {
    const Parent* p = get<Parent>(child);
    if (!p) return false;
    // Copied out because p points into the component that is removed below.
    Entity parent = p->entity;
    if (auto kids = get_mut<Children>(parent)) {
        auto& v = kids->entities;
        v.erase(std::remove(v.begin(), v.end(), child), v.end());
        // An empty list is removed, so an entity without children has no Children component.
        if (v.empty()) remove<Children>(parent);
    }
    remove<Parent>(child);
    return true;
}

std::optional<Entity> World::parent_of(Entity e) const {
    const Parent* p = get<Parent>(e);
    if (!p) return std::nullopt;
    return p->entity;
}

std::vector<Entity> World::children_of(Entity e) const {
    const Children* c = get<Children>(e);
    return c ? c->entities : std::vector<Entity>{};
}

std::vector<Entity> World::descendants_of(Entity e) const {
    std::vector<Entity> out;
    std::vector<Entity> stack;
    auto push_children = [&](Entity of) {
        // Pushed in reverse so that the first child is popped first. If a has children b and c,
        // and b has child d, the result for a is b, d, c; a itself is left out.
        if (const Children* c = get<Children>(of))
            for (auto it = c->entities.rbegin(); it != c->entities.rend(); ++it) stack.push_back(*it);
    };
    push_children(e);
    while (!stack.empty()) {
        Entity next = stack.back();
        stack.pop_back();
        out.push_back(next);
        push_children(next);
    }
    return out;
}

void World::flush_commands() {
    while (!commands_.empty()) {
        // Commands may queue further commands. Taking the batch out keeps the loop below from
        // iterating a vector that grows, and the outer loop picks up the new ones under a new
        // tick.
        auto batch = std::move(commands_);
        commands_.clear();
        increment_change_tick();
        for (auto& command : batch) command(*this);
    }
    // Compaction waits until no command is left.
    for (auto& [type, storage] : storages_)
        if (storage->needs_compaction()) storage->compact();
}

}  // namespace engine

namespace engine {

bool World::layouts_match(const detail::StorageBase* driver, const detail::StorageBase* other) const {
    if (driver == other) return true;
    // The key is ordered, because a prefix match of driver in other says nothing about the
    // reverse.
    auto [it, fresh] = layout_matches_.try_emplace({driver, other}, LayoutMatch{0, 0, false});
    LayoutMatch& m = it->second;
    // fresh is needed because a new entry starts with versions 0, which could equal the real ones.
    // Otherwise the cached result holds until either layout version changes.
    if (fresh || m.driver_version != driver->layout_version() || m.other_version != other->layout_version()) {
        m.driver_version = driver->layout_version();
        m.other_version = other->layout_version();
        m.match = driver->same_layout_prefix_of(*other);
    }
    return m.match;
}

}  // namespace engine
