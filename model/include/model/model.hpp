#pragma once
// Root components of the model: server ids, armies, lifetimes.

#include <cstdint>

#include "model/duration.hpp"

namespace model {

// The id the game server gives a user, ship, planet, torpedo, phaser or beam.
struct NetworkEntityId {
    std::uint32_t value = 0;
    bool operator==(const NetworkEntityId&) const = default;
};

// Number of armies on a planet or carried by a ship.
struct Armies {
    std::uint8_t value = 0;
    bool operator==(const Armies&) const = default;
};

// Time left before the entity is despawned at the end of a frame.
struct RemainingLifetime {
    Duration value;
    bool operator==(const RemainingLifetime&) const = default;
};

}  // namespace model
