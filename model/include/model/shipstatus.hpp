#pragma once
// A ship's state flags as the server reports them.

#include <cstdint>

namespace model::shipstatus {

// Bits without a name below are carried unchanged.
struct ShipStatusSet {
    static constexpr std::uint16_t REPAIRING = 0x0001;
    static constexpr std::uint16_t CLOAKED = 0x0002;
    static constexpr std::uint16_t SHIELDS_UP = 0x0004;
    static constexpr std::uint16_t SPATIAL_FORCE_ACTIVE = 0x0010;
    static constexpr std::uint16_t DESTROYED = 0x0100;
    static constexpr std::uint16_t DOCKED = 0x0200;

    std::uint16_t bits = 0;

    // True when every bit of `flags` is set.
    constexpr bool contains(std::uint16_t flags) const { return (bits & flags) == flags; }
    bool operator==(const ShipStatusSet&) const = default;
};

}  // namespace model::shipstatus
