#pragma once
// Change ticks: every component and resource records when it was added and last changed.

#include <cstdint>

namespace engine {

// A point of the world's change clock; it grows by one for every system run and command flush.
using Tick = std::uint64_t;

// The added and changed ticks of one component or resource.
struct ComponentTicks {
    Tick added = 0;
    Tick changed = 0;

    // True if added after `last_run`.
    bool is_added(Tick last_run) const { return added > last_run; }
    // True if changed (or added) after `last_run`.
    bool is_changed(Tick last_run) const { return changed > last_run; }
};

}  // namespace engine
