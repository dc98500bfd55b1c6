/*
 * Wraps angles into one turn and converts them to degrees.
 */
#include "calc/angle.hpp"

#include <cmath>

namespace calc::angle {

// fmod keeps its input's sign, so -1 needs the added turn to become about 5.28.
float norm(float radians) {
    return std::fmod(std::fmod(radians, FULL_TURN) + FULL_TURN, FULL_TURN);
}

float heading_degrees(float radians) {
    const float degrees = radians * RAD_TO_DEG;
    return degrees >= 360.0f ? 0.0f : degrees;
}

}  // namespace calc::angle
