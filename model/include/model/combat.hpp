#pragma once
// Kill and loss counts.

#include <cstdint>

namespace model::combat {

// Kills credited to a ship during its current life, as the server sends them.
struct KillCount {
    float value = 0.0f;
    bool operator==(const KillCount&) const = default;
};

// A user's kills over all games.
struct TotalKillCount {
    std::uint32_t value = 0;
    bool operator==(const TotalKillCount&) const = default;
};

// A user's losses over all games.
struct TotalLossCount {
    std::uint32_t value = 0;
    bool operator==(const TotalLossCount&) const = default;
};

}  // namespace model::combat
