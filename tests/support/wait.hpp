#pragma once
// Bounded waits for what other threads (loaders, network workers, servers) bring about: poll until
// the awaited thing is there or a deadline passes, never a fixed pause.

#include <chrono>
#include <thread>
#include <utility>

namespace test_support {

using Clock = std::chrono::steady_clock;

// How long a wait for something that should happen may take: only a fault (or a badly overloaded
// machine) ever gets near it.
inline constexpr std::chrono::seconds kPatience{30};

// Calls `ready` until it returns true or `limit` has passed, pausing `pause` between calls so the
// threads waited for get to run; returns whether it did.
template <class Ready>
bool wait_until(Ready&& ready, Clock::duration limit = kPatience,
                Clock::duration pause = std::chrono::milliseconds(1)) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (ready()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
    }
}

namespace detail {
template <class T>
bool holds_something(const T& got) {
    if constexpr (requires { got.empty(); })
        return !got.empty();
    else
        return static_cast<bool>(got);
}
}  // namespace detail

// Calls `poll` (which returns a container or an optional, such as a client's poll of events or of
// messages) until it hands over something or `limit` has passed; returns the last result, which is
// empty at the deadline.
template <class Poll>
auto receive_within(Poll&& poll, Clock::duration limit = kPatience) {
    decltype(poll()) got{};
    wait_until(
        [&] {
            got = poll();
            return detail::holds_something(got);
        },
        limit);
    return got;
}

}  // namespace test_support
