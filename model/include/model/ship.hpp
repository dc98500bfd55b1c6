#pragma once
// Ship components: class, scanners, orbit, docking.

#include <cstdint>

#include "model/reflect.hpp"

namespace model::ship {

// Ship class.
enum class ShipType : std::uint8_t {
    Scout = 0,
    Destroyer = 1,
    Assault = 2,
    Cruiser = 3,
    Battleship = 4,
    Starbase = 5,
};

// Scan range of a ship, world units.
struct Scanner {
    std::uint16_t value = 0;
    bool operator==(const Scanner&) const = default;
};

// Range within which the ship detects cloaked ships, world units.
struct CloakScanner {
    std::uint16_t value = 0;
    bool operator==(const CloakScanner&) const = default;
};

// The four docking slots around a carrier.
enum class DockPosition : std::uint8_t {
    Front = 0,
    Right = 1,
    Back = 2,
    Left = 3,
};

// The slot's angle added to the carrier's heading, degrees: 0, 90, 180 or 270.
float dock_angle_degrees(DockPosition slot);

}  // namespace model::ship

namespace model::reflect {
template <>
struct Reflect<ship::ShipType> {
    static constexpr std::size_t count = 6;
    static const EnumInfo info;
};
}  // namespace model::reflect
