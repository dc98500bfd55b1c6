#pragma once
// Ship components: class, scanners, orbit, docking.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/entity.hpp"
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

// The planet the ship circles; present only while it orbits. Does not keep the planet alive.
struct Orbit {
    engine::Entity value;
    bool operator==(const Orbit&) const = default;
};

// The carrier this ship is docked to and its slot there. Does not keep the carrier alive.
struct Docked {
    engine::Entity carrier;
    DockPosition slot = DockPosition::Front;
    bool operator==(const Docked&) const = default;
};

// The ships docked to this carrier and the slot of each. The two lists are parallel by
// construction: entries are only ever added or removed as (ship, slot) pairs.
class DockingBay {
public:
    DockingBay() = default;
    // A bay holding these (ship, slot) pairs in order.
    explicit DockingBay(const std::vector<std::pair<engine::Entity, DockPosition>>& entries);

    // Appends a (ship, slot) pair.
    void push(engine::Entity ship, DockPosition slot);
    // Removes every entry of `ship`; the number removed.
    std::size_t remove(engine::Entity ship);
    // Removes every entry.
    void clear();

    // The docked ships, in order (entities are not kept alive by the bay).
    const std::vector<engine::Entity>& ships() const { return ships_; }
    // Their slots: entry i is the slot of ships()[i].
    const std::vector<DockPosition>& positions() const { return positions_; }
    std::size_t size() const { return ships_.size(); }
    bool empty() const { return ships_.empty(); }
    // The slot of the first entry that holds `ship`; nullopt when it is not listed.
    std::optional<DockPosition> slot_of(engine::Entity ship) const;

    bool operator==(const DockingBay&) const = default;

private:
    std::vector<engine::Entity> ships_;
    std::vector<DockPosition> positions_;
};

}  // namespace model::ship

namespace model::reflect {
template <>
struct Reflect<ship::ShipType> {
    static constexpr std::size_t count = 6;
    static const EnumInfo info;
};
}  // namespace model::reflect
