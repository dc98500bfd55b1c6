/*
 * Supplies the reflection data for Faction; row i of the table must describe the enumerator with
 * value i, because variant_name indexes by that value.
 */
#include "model/faction.hpp"

#include <array>

namespace model::reflect {
namespace {
constexpr std::array<VariantInfo, 6> faction_variants{{
    {"Team1", ""},
    {"Team2", ""},
    {"Team3", ""},
    {"Team4", ""},
    {"Neutral", ""},
    {"Unknown", ""},
}};
}  // namespace

const EnumInfo Reflect<faction::Faction>::info{
    "model::faction::Faction",
    "ECS component for entities that have a faction.\nInner type is the faction.",
    faction_variants,
};
}  // namespace model::reflect
