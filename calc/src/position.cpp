#include "calc/position.hpp"

#include <cmath>

#include "calc/angle.hpp"

namespace calc::position {

namespace {

using namespace calc::angle;

// Compass bearing in degrees (0 along +y, clockwise toward +x) of a non-zero vector.
float bearing_degrees(float ex, float ey) {
    if (ey == 0.0f) return ex == 0.0f ? 0.0f : (ex < 0.0f ? 270.0f : 90.0f);
    if (ex == 0.0f) return ey < 0.0f ? 180.0f : 0.0f;
    if (ex > 0.0f && ey > 0.0f) return std::atan(ex / ey) * RAD_TO_DEG;
    if (ex > 0.0f) return std::atan(std::fabs(ey) / ex) * RAD_TO_DEG + 90.0f;
    if (ey < 0.0f) return std::atan(std::fabs(ex / ey)) * RAD_TO_DEG + 180.0f;
    return std::atan(ey / std::fabs(ex)) * RAD_TO_DEG + 270.0f;
}

}  // namespace

void update_orbit_position(model::moving::Position& position, model::moving::Direction& direction,
                           model::moving::Velocity& velocity, const model::moving::Position& planet,
                           model::Duration step) {
    const float dt = step.as_secs_f32();
    // 1-3: orbit speed, then advance along the current heading.
    velocity.value = ORBIT_SPEED;
    const float a = direction.value * DEG_TO_RAD;
    // (sin a, cos a) × 360 × dt, multiplied in that order: 360 × dt first would round differently
    // for steps that are not a power of two.
    constexpr float orbit_distance_per_second = ORBIT_SPEED * DISTANCE_PER_SPEED_UNIT;
    const float px = position.x + std::sin(a) * orbit_distance_per_second * dt;
    const float py = position.y + std::cos(a) * orbit_distance_per_second * dt;

    // 4: project onto the circle; a step onto the centre projects along the heading.
    float ex = px - planet.x;
    float ey = py - planet.y;
    if (!std::isfinite(ex) || !std::isfinite(ey)) return;
    float len = std::sqrt(ex * ex + ey * ey);
    if (len == 0.0f) {
        ex = std::sin(a);
        ey = std::cos(a);
        len = 1.0f;
    }
    position.x = planet.x + ex / len * ORBIT_RADIUS;
    position.y = planet.y + ey / len * ORBIT_RADIUS;

    // 5-8: tangent headings and the turn rule; a tie or an undefined comparison picks m.
    const float h = bearing_degrees(ex, ey);
    const float l = norm((h + 90.0f) * DEG_TO_RAD);
    const float m = norm((h - 90.0f) * DEG_TO_RAD);
    const float d1 = norm(l - a);
    const float d2 = norm(a - m);
    direction.value = heading_degrees(d1 < d2 ? l : m);
}

}  // namespace calc::position
