#pragma once
// Root components of the model: server ids, armies, lifetimes.

#include <cstdint>

#include "engine/core/entity.hpp"
#include "model/duration.hpp"

namespace model {

// The id the game server gives a user, ship, planet, torpedo, phaser or beam.
struct NetworkEntityId {
    std::uint32_t value = 0;
    bool operator==(const NetworkEntityId&) const = default;
};

// On a ship: the user entity that owns it. Does not keep the user alive.
struct Link {
    engine::Entity value;
    bool operator==(const Link&) const = default;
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
