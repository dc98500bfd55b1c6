/*
 * Finds reflected enumerations by path and their variants by name, using linear scans that need an
 * exact, case-sensitive match.
 */
#include "model/reflect.hpp"

#include <array>

#include "model/faction.hpp"
#include "model/ship.hpp"
#include "model/torpedo.hpp"

namespace model::reflect {

std::optional<std::size_t> EnumInfo::index_of(std::string_view variant_name) const {
    for (std::size_t i = 0; i < variants.size(); ++i) {
        if (variants[i].name == variant_name) return i;
    }
    return std::nullopt;
}

namespace {
// Stores only addresses, so the table is a compile-time constant and does not depend on when the
// info objects in other source files are initialised.
constexpr std::array<const EnumInfo*, 3> registry{
    &Reflect<faction::Faction>::info,
    &Reflect<ship::ShipType>::info,
    &Reflect<torpedo::TorpedoStatus>::info,
};
}  // namespace

std::span<const EnumInfo* const> registered_enums() {
    return registry;
}

const EnumInfo* find_enum(std::string_view type_path) {
    for (const EnumInfo* info : registry) {
        if (info->type_path == type_path) return info;
    }
    return nullptr;
}

}  // namespace model::reflect
