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
    return 0.0f;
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
