#pragma once
// The side an entity belongs to.

#include <cstdint>

#include "model/reflect.hpp"

namespace model::faction {

// ECS component for entities that have a faction.
// Inner type is the faction.
enum class Faction : std::uint8_t {
    Team1 = 0,
    Team2 = 1,
    Team3 = 2,
    Team4 = 3,
    Neutral = 4,
    Unknown = 5,
};

}  // namespace model::faction

namespace model::reflect {
template <>
struct Reflect<faction::Faction> {
    static constexpr std::size_t count = 6;
    static const EnumInfo info;
};
}  // namespace model::reflect
