#pragma once
// Planets.

#include <cstdint>
#include <string>

namespace model::universe {

// Marks an entity as a planet: its display name and flag bits.
struct Planet {
    static constexpr std::uint8_t PROMINENT = 0x01;  // name in the larger, medium-weight font
    static constexpr std::uint8_t REPAIR = 0x04;     // repair station
    static constexpr std::uint8_t FUEL = 0x08;       // fuel station

    std::string name;
    std::uint8_t flags = 0;

    // True when every bit of `mask` is set.
    constexpr bool has(std::uint8_t mask) const { return (flags & mask) == mask; }
    bool operator==(const Planet&) const = default;
};

}  // namespace model::universe
