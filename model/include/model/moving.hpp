#pragma once
// Position, speed and heading.
//
// Positions are world units with x to the right and y up; headings are degrees with 0 along +y,
// growing clockwise toward +x; a speed of 1.0 moves 180 world units per second.

namespace model::moving {

// World position.
struct Position {
    float x = 0.0f;
    float y = 0.0f;
    bool operator==(const Position&) const = default;
};

// Speed in speed units.
struct Velocity {
    float value = 0.0f;
    bool operator==(const Velocity&) const = default;
};

// Heading in degrees.
struct Direction {
    float value = 0.0f;
    bool operator==(const Direction&) const = default;
};

}  // namespace model::moving
