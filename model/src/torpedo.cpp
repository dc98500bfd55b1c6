/*
 * Supplies the reflection data for TorpedoStatus, with rows in enumerator order: Detonated is 2,
 * so variant_name reads row 2 and from_variant_name casts index 2 back to it.
 */
#include "model/torpedo.hpp"

#include <array>

namespace model::reflect {
namespace {
constexpr std::array<VariantInfo, 4> torpedo_status_variants{{
    {"Armed", "Torpedo is on its way until lifetime is over or something is hit"},
    {"SelfDetonated", "Torpedo is canceled by its owner"},
    {"Detonated", "Torpedo is detonated by energy wave by enemy before hitting"},
    {"Exploded", "Torpedo has hit a target"},
}};
}  // namespace

const EnumInfo Reflect<torpedo::TorpedoStatus>::info{
    "model::torpedo::TorpedoStatus",
    "",
    torpedo_status_variants,
};
}  // namespace model::reflect
