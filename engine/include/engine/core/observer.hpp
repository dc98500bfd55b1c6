#pragma once
// Observers: events aimed at one entity, delivered at once to that entity's observers and, for
// bubbling events, then to each ancestor in turn until an observer stops the propagation.
//
// An event type bubbles when it declares `static constexpr bool bubbles = true;`.

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/system.hpp"

namespace engine {

// The event as an observer sees it.
template <class E>
class On {
public:
    On(Entity target, E& event, bool propagate)
        : target_(target), current_(target), event_(&event), propagate_(propagate) {}
    // The entity the event was aimed at.
    Entity target() const { return target_; }
    // The entity whose observer runs now (an ancestor of target() while bubbling).
    Entity entity() const { return current_; }
    const E& event() const { return *event_; }
    E& event() { return *event_; }
    const E* operator->() const { return event_; }
    // Continue (true) or stop (false) bubbling after the current entity.
    void propagate(bool on) { propagate_ = on; }
    bool propagating() const { return propagate_; }

    // Not API: set by the dispatcher.
    void set_current(Entity e) { current_ = e; }

private:
    Entity target_;
    Entity current_;
    E* event_;
    bool propagate_;
};

template <class E>
using ObserverFn = std::function<void(On<E>&, SystemContext&)>;

namespace detail {

struct ObserverSlot {
    std::type_index event;
    std::function<void(void*, SystemContext&)> call;
    SystemState state;
};

// Component holding an entity's observers (removed with the entity).
struct ObserverList {
    std::vector<std::shared_ptr<ObserverSlot>> slots;
};

template <class E>
constexpr bool bubbles() {
    if constexpr (requires { E::bubbles; }) return E::bubbles;
    return false;
}

}  // namespace detail

// Adds an observer of events E aimed at `target`; false if `target` is dead.
template <class E>
bool observe(World& world, Entity target, ObserverFn<E> fn, std::string name = "observer") {
    if (!world.is_alive(target)) return false;
    auto slot = std::make_shared<detail::ObserverSlot>(
        detail::ObserverSlot{std::type_index(typeid(E)),
                             [fn = std::move(fn)](void* on, SystemContext& cx) { fn(*static_cast<On<E>*>(on), cx); },
                             detail::SystemState{std::move(name), 0, {}, {}}});
    if (auto list = world.get_mut<detail::ObserverList>(target)) {
        list->slots.push_back(std::move(slot));
    } else {
        detail::ObserverList fresh;
        fresh.slots.push_back(std::move(slot));
        world.insert(target, std::move(fresh));
    }
    return true;
}

// Delivers `event` now to the observers of `target` (in the order they were added), then, if E bubbles
// and no observer stopped it, to those of each ancestor. Returns how many observers ran.
template <class E>
std::size_t trigger(World& world, Entity target, E event) {
    On<E> on(target, event, detail::bubbles<E>());
    std::size_t ran = 0;
    Entity current = target;
    for (std::size_t depth = 0; depth < 4096 && world.is_alive(current); ++depth) {
        on.set_current(current);
        std::vector<std::shared_ptr<detail::ObserverSlot>> matching;
        if (const auto* list = world.get<detail::ObserverList>(current))
            for (const auto& s : list->slots)
                if (s->event == std::type_index(typeid(E))) matching.push_back(s);
        for (const auto& s : matching) {
            run_system(world, s->state, [&](SystemContext& cx) { s->call(&on, cx); });
            ++ran;
        }
        if (!on.propagating()) break;
        const Parent* p = world.get<Parent>(current);
        if (!p) break;
        current = p->entity;
    }
    return ran;
}

template <class E, class F>
EntityCommands& EntityCommands::observe(F&& fn) {
    Entity e = entity_;
    world_->queue(
        [e, f = ObserverFn<E>(std::forward<F>(fn))](World& w) mutable { engine::observe<E>(w, e, std::move(f)); });
    return *this;
}

template <class E>
void Commands::trigger(Entity target, E event) {
    world_->queue([target, ev = std::move(event)](World& w) mutable { engine::trigger(w, target, std::move(ev)); });
}

}  // namespace engine
