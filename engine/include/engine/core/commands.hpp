#pragma once
// Commands: world changes queued by systems and observers, applied at the end of the schedule.

#include <functional>
#include <utility>

#include "engine/core/world.hpp"

namespace engine {

class Commands;
class ChildSpawner;

namespace detail {
// Logs (debug) that a queued command found its entity despawned.
void log_dead_entity(Entity e);
}  // namespace detail

// Commands aimed at one entity.
class EntityCommands {
public:
    EntityCommands(World& world, Entity e) : world_(&world), entity_(e) {}
    // The entity (usable at once; its components arrive when the commands are applied).
    Entity id() const { return entity_; }
    // Queues inserting components (replacing counts as changed).
    template <class... Cs>
    EntityCommands& insert(Cs&&... components);
    // Queues removing a component.
    template <class C>
    EntityCommands& remove();
    // Queues despawning the entity and its descendants.
    EntityCommands& despawn();
    // Queues attaching the entity to `parent`.
    EntityCommands& set_parent(Entity parent);
    // Spawns a child with the given components; returns the child's commands.
    template <class... Cs>
    EntityCommands with_child(Cs&&... components);
    // Calls `build(spawner)`; each spawn through the spawner makes a child of this entity.
    EntityCommands& with_children(const std::function<void(ChildSpawner&)>& build);
    // Queues an observer of events of type E aimed at this entity (see observer.hpp).
    template <class E, class F>
    EntityCommands& observe(F&& fn);

private:
    World* world_;
    Entity entity_;
};

// The command queue of a world, as seen by a system or observer.
class Commands {
public:
    explicit Commands(World& world) : world_(&world) {}
    // Reserves an entity now and queues inserting its components.
    template <class... Cs>
    EntityCommands spawn(Cs&&... components);
    // Commands for an existing entity.
    EntityCommands entity(Entity e) { return EntityCommands(*world_, e); }
    // Queues despawning `e` and its descendants.
    void despawn(Entity e) { entity(e).despawn(); }
    // Queues inserting or replacing a resource.
    template <class R>
    void insert_resource(R&& value);
    // Queues inserting a default resource if absent.
    template <class R>
    void init_resource();
    // Queues removing a resource.
    template <class R>
    void remove_resource();
    // Queues any world change.
    void queue(detail::UniqueFunction<void(World&)> fn) { world_->queue(std::move(fn)); }
    // Queues delivering an entity event (see observer.hpp).
    template <class E>
    void trigger(Entity target, E event);

private:
    World* world_;
};

template <class... Cs>
EntityCommands& EntityCommands::insert(Cs&&... components) {
    Entity e = entity_;
    world_->queue([e, ... cs = std::forward<Cs>(components)](World& w) mutable {
        if (!w.is_alive(e)) {
            detail::log_dead_entity(e);
            return;
        }
        (w.insert(e, std::move(cs)), ...);
    });
    return *this;
}

template <class C>
EntityCommands& EntityCommands::remove() {
    Entity e = entity_;
    world_->queue([e](World& w) { w.remove<C>(e); });
    return *this;
}

inline EntityCommands& EntityCommands::despawn() {
    Entity e = entity_;
    world_->queue([e](World& w) { w.despawn(e); });
    return *this;
}

inline EntityCommands& EntityCommands::set_parent(Entity parent) {
    Entity e = entity_;
    world_->queue([e, parent](World& w) { w.set_parent(e, parent); });
    return *this;
}

template <class... Cs>
EntityCommands EntityCommands::with_child(Cs&&... components) {
    Commands c(*world_);
    auto child = c.spawn(std::forward<Cs>(components)...);
    child.set_parent(entity_);
    return child;
}

// Spawns children of one parent (see EntityCommands::with_children).
class ChildSpawner {
public:
    ChildSpawner(World& world, Entity parent) : world_(&world), parent_(parent) {}
    // Spawns a child of the parent, attached after the children spawned before it.
    template <class... Cs>
    EntityCommands spawn(Cs&&... components) {
        return EntityCommands(*world_, parent_).with_child(std::forward<Cs>(components)...);
    }
    // The parent entity.
    Entity parent() const { return parent_; }
    // The world's commands.
    Commands commands() const { return Commands(*world_); }

private:
    World* world_;
    Entity parent_;
};

inline EntityCommands& EntityCommands::with_children(const std::function<void(ChildSpawner&)>& build) {
    ChildSpawner spawner(*world_, entity_);
    build(spawner);
    return *this;
}

template <class... Cs>
EntityCommands Commands::spawn(Cs&&... components) {
    Entity e = world_->spawn();
    EntityCommands ec(*world_, e);
    if constexpr (sizeof...(Cs) > 0) ec.insert(std::forward<Cs>(components)...);
    return ec;
}

template <class R>
void Commands::insert_resource(R&& value) {
    world_->queue([v = std::forward<R>(value)](World& w) mutable { w.insert_resource(std::move(v)); });
}

template <class R>
void Commands::init_resource() {
    world_->queue([](World& w) { w.init_resource<R>(); });
}

template <class R>
void Commands::remove_resource() {
    world_->queue([](World& w) { w.remove_resource<R>(); });
}

}  // namespace engine

// EntityCommands::observe and Commands::trigger are defined in observer.hpp (included by system.hpp).
