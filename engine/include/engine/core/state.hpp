#pragma once
// States: the current value of a state machine and a requested next value.

#include <optional>

#include "engine/core/system.hpp"

namespace engine {

// The current state of machine S (a resource; changed at each transition).
template <class S>
struct State {
    S current;
    const S& get() const { return current; }
};

// A requested next state (a resource); takes effect in the next state-transition phase.
template <class S>
struct NextState {
    std::optional<S> pending;
    // Requests `s` (also when it equals the current state: its leave and enter actions then run again).
    void set(S s) { pending = s; }
    // Withdraws the request.
    void reset() { pending.reset(); }
};

// True while the current state of S equals `s`.
template <class S>
Condition in_state(S s) {
    return Condition(
        [s](SystemContext& cx) {
            const auto* st = cx.get_resource<State<S>>();
            return st && st->current == s;
        },
        "in_state");
}

// Requests the next state from a system or observer.
template <class S>
void set_next_state(World& world, S s) {
    world.resource_mut<NextState<S>>().bypass_change_detection().set(s);
}

}  // namespace engine
