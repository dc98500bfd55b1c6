#pragma once
// The number of fixed steps run.

namespace shared {

using u128 = unsigned __int128;

// Resource: grows by one per fixed step; the connection re-aligns it with the server's count.
struct TickCounter {
    u128 value = 0;
    bool operator==(const TickCounter&) const = default;
};

}  // namespace shared
