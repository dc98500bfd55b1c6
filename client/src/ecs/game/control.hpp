#pragma once
// Mouse and keyboard controls of the game view (this file: the heading helper they share).

#include <engine/core/math.hpp>

namespace client::ecs::game::control {

// Heading in degrees from `from` to `to`: 0 toward +y, 90 toward +x, in [0, 360). Not finite
// when the two points are equal.
float heading_degrees(engine::Vec2 from, engine::Vec2 to);

}  // namespace client::ecs::game::control
