#include "ecs/game/control.hpp"

#include <cmath>

namespace client::ecs::game::control {

float heading_degrees(engine::Vec2 from, engine::Vec2 to) {
    const engine::Vec2 d = to - from;
    const float a = std::acos(d.y / d.length());
    const float s = std::signbit(d.x) ? -1.0f : 1.0f;
    return std::fmod(s * a * 57.29578f + 360.0f, 360.0f);
}

}  // namespace client::ecs::game::control
