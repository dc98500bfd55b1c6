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

namespace detail {

// Components and resources store their ticks in 32 bits: the low half of the world's clock. The world
// keeps every stored tick younger than kMaxTickAge (older ones are moved up to that age, checked every
// kTickCheckInterval ticks), so the current tick recovers the full value.
using StoredTick = std::uint32_t;
inline constexpr Tick kMaxTickAge = Tick{1} << 31;
inline constexpr Tick kTickCheckInterval = Tick{1} << 30;

constexpr StoredTick store_tick(Tick t) {
    return static_cast<StoredTick>(t);
}
// The full tick of `stored`, which is not later than `now`.
constexpr Tick load_tick(StoredTick stored, Tick now) {
    return now - static_cast<StoredTick>(static_cast<StoredTick>(now) - stored);
}
// `stored`, moved up so that it is at most kMaxTickAge older than `now`.
constexpr StoredTick clamp_tick(StoredTick stored, Tick now) {
    return now - load_tick(stored, now) > kMaxTickAge ? store_tick(now - kMaxTickAge) : stored;
}

}  // namespace detail

}  // namespace engine
