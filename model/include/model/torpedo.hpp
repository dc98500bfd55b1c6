#pragma once
// Torpedo components.

#include <cstdint>

#include "model/reflect.hpp"

namespace model::torpedo {

// State of a torpedo.
enum class TorpedoStatus : std::uint8_t {
    Armed = 0,          // Torpedo is on its way until lifetime is over or something is hit
    SelfDetonated = 1,  // Torpedo is canceled by its owner
    Detonated = 2,      // Torpedo is detonated by energy wave by enemy before hitting
    Exploded = 3,       // Torpedo has hit a target
};

// Marks an entity as a torpedo and holds its state.
struct Torpedo {
    TorpedoStatus status = TorpedoStatus::Armed;
    bool operator==(const Torpedo&) const = default;
};

// NetworkEntityId of the ship that fired the torpedo.
struct TorpedoOwnerNetworkEntityId {
    std::uint32_t value = 0;
    bool operator==(const TorpedoOwnerNetworkEntityId&) const = default;
};

// Marks a torpedo of the plasma kind.
struct Plasma {};

}  // namespace model::torpedo

namespace model::reflect {
template <>
struct Reflect<torpedo::TorpedoStatus> {
    static constexpr std::size_t count = 4;
    static const EnumInfo info;
};
}  // namespace model::reflect
