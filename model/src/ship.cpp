/*
 * Implements the docking slot angles and the bay's paired lists, and supplies the reflection table
 * for ShipType. The bay's edits touch both lists together, so one index always refers to the same
 * ship and slot.
 */
#include "model/ship.hpp"

#include <array>

namespace model::ship {

float dock_angle_degrees(DockPosition slot) {
    switch (slot) {
        case DockPosition::Front:
            return 0.0f;
        case DockPosition::Right:
            return 90.0f;
        case DockPosition::Back:
            return 180.0f;
        case DockPosition::Left:
            return 270.0f;
    }
    // Reached only by a value cast from outside the four slots, which then gets the Front angle.
    return 0.0f;
}

DockingBay::DockingBay(const std::vector<std::pair<engine::Entity, DockPosition>>& entries) {
    ships_.reserve(entries.size());
    positions_.reserve(entries.size());
    for (const auto& [ship, slot] : entries) push(ship, slot);
}

void DockingBay::push(engine::Entity ship, DockPosition slot) {
    ships_.push_back(ship);
    positions_.push_back(slot);
}

// Compacts both lists in place, keeping the order of the remaining entries. Removing A from [A, B,
// A, C] moves B to 0 and C to 1, so kept is 2 and 2 is returned. The by-value parameter stays
// intact even if the caller passes an element of ships().
std::size_t DockingBay::remove(engine::Entity ship) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < ships_.size(); ++i) {
        if (ships_[i] == ship) continue;
        ships_[kept] = ships_[i];
        positions_[kept] = positions_[i];
        ++kept;
    }
    // Must be computed before the resize, while size() still gives the old count.
    const std::size_t removed = ships_.size() - kept;
    ships_.resize(kept);
    positions_.resize(kept);
    return removed;
}

void DockingBay::clear() {
    ships_.clear();
    positions_.clear();
}

std::optional<DockPosition> DockingBay::slot_of(engine::Entity ship) const {
    for (std::size_t i = 0; i < ships_.size(); ++i) {
        if (ships_[i] == ship) return positions_[i];
    }
    return std::nullopt;
}

}  // namespace model::ship

namespace model::reflect {
namespace {
constexpr std::array<VariantInfo, 6> ship_type_variants{{
    {"Scout", ""},
    {"Destroyer", ""},
    {"Assault", ""},
    {"Cruiser", ""},
    {"Battleship", ""},
    {"Starbase", ""},
}};
}  // namespace

const EnumInfo Reflect<ship::ShipType>::info{
    "model::ship::ShipType",
    "",
    ship_type_variants,
};
}  // namespace model::reflect
