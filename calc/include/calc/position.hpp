#pragma once
// One orbit step around a planet.

#include "model/duration.hpp"
#include "model/moving.hpp"

namespace calc::position {

inline constexpr float ORBIT_SPEED = 2.0f;                // speed units
inline constexpr float ORBIT_RADIUS = 800.0f;             // world units
inline constexpr float DISTANCE_PER_SPEED_UNIT = 180.0f;  // world units per second

// Sets the speed to orbit speed, advances the ship along its heading for `step`, projects it onto
// the orbit circle around `planet` and turns it onto the tangent chosen by the turn rule (clockwise
// unless the counter-clockwise turn is not longer). A step that lands exactly on the planet's
// centre projects along the ship's heading; a non-finite stepped position leaves position and
// heading unchanged, so no NaN reaches either.
void update_orbit_position(model::moving::Position& position, model::moving::Direction& direction,
                           model::moving::Velocity& velocity, const model::moving::Position& planet,
                           model::Duration step);

}  // namespace calc::position
