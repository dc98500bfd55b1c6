#include "calc/position.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/angle.hpp"

namespace calc::position {
namespace {

using model::Duration;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;

const Duration tick{0, 15'625'000};  // 1/64 s

struct Ship {
    Position position;
    Direction direction;
    Velocity velocity{1.0f};
};

Ship orbit_once(Position start, float heading, Position planet, Duration step = tick) {
    Ship s{start, {heading}};
    update_orbit_position(s.position, s.direction, s.velocity, planet, step);
    return s;
}

float radius(const Ship& s, Position planet) {
    return std::hypot(s.position.x - planet.x, s.position.y - planet.y);
}

TEST(OrbitStep, TurnsOntoTheTangentChosenByTheTurnRule) {
    struct Case {
        float heading;
        float expected;  // heading after the step, degrees
        const char* why;
    };
    const Case cases[] = {
        {90.0f, 90.0f, "along the circle clockwise stays clockwise"},
        {270.0f, 270.0f, "along the circle counter-clockwise stays counter-clockwise"},
        {0.0f, 270.0f, "straight out: d1 = d2, tie goes counter-clockwise"},
        {180.0f, 270.0f, "straight in: counter-clockwise"},
        {135.0f, 270.0f, "inward at h + 135 takes the far tangent h - 90"},
        {45.0f, 90.0f, "outward and clockwise takes the nearer tangent"},
    };
    const Position planet{-300.0f, 50.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Ship s = orbit_once({planet.x, planet.y + 1000.0f}, c.heading, planet);
        EXPECT_NEAR(s.direction.value, c.expected, 1.0f);
        EXPECT_NEAR(radius(s, planet), 800.0f, 1e-3f);
        EXPECT_EQ(s.velocity.value, 2.0f);
    }
}

TEST(OrbitStep, AdvancesAtOrbitSpeedBeforeProjecting) {
    // Heading 90 from (0, 1000): the stepped point is (5.625, 1000); the projection keeps its
    // bearing, and the new heading is that bearing plus 90.
    const Ship s = orbit_once({0.0f, 1000.0f}, 90.0f, {0.0f, 0.0f});
    const float bearing = std::atan(5.625f / 1000.0f);
    EXPECT_NEAR(s.position.x, std::sin(bearing) * 800.0f, 1e-3f);
    EXPECT_NEAR(s.position.y, std::cos(bearing) * 800.0f, 1e-3f);
    EXPECT_NEAR(s.direction.value, 90.0f + bearing * angle::RAD_TO_DEG, 1e-3f);
}

TEST(OrbitStep, AdvancesByTheUnitHeadingTimes360ThenTimesTheStep) {
    // Exact f32 results for steps that are not a power of two: (sin a, cos a) × 360 is rounded
    // before × dt. Multiplying 360 × dt first lands one unit in the last place away.
    struct Case {
        Position start;
        float heading;
        Duration step;
        Position expected;
    };
    const Case cases[] = {
        {{0.0f, 1000.0f}, 1.0f, {0, 16'666'667}, {0x1.551504p-4f, 0x1.9p+9f}},
        {{0.0f, 1000.0f}, 2.9f, {0, 16'666'667}, {0x1.ee62e8p-3f, 0x1.9p+9f}},
        {{-1000.0f, 0.0f}, 123.4f, {0, 16'666'667}, {-0x1.8fff6ep+9f, -0x1.53ea8cp+1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        const Ship s = orbit_once(c.start, c.heading, {0.0f, 0.0f}, c.step);
        EXPECT_EQ(s.position, c.expected);
    }
}

TEST(OrbitStep, ComputesTheBearingInEveryQuadrantAndOnTheAxes) {
    // A ship far out on each bearing, heading 10 degrees outward of the clockwise tangent, turns
    // onto that tangent: its new heading is its bearing + 90.
    const Position planet{1000.0f, -2000.0f};
    for (float bearing : {0.0f, 30.0f, 90.0f, 135.0f, 180.0f, 200.0f, 270.0f, 300.0f}) {
        SCOPED_TRACE(bearing);
        const float b = bearing * angle::DEG_TO_RAD;
        const Position start{planet.x + std::sin(b) * 5000.0f, planet.y + std::cos(b) * 5000.0f};
        const Ship s = orbit_once(start, std::fmod(bearing + 80.0f, 360.0f), planet, Duration{});
        EXPECT_NEAR(s.direction.value, std::fmod(bearing + 90.0f, 360.0f), 1e-3f);
        EXPECT_NEAR(s.position.x, planet.x + std::sin(b) * 800.0f, 1e-2f);
        EXPECT_NEAR(s.position.y, planet.y + std::cos(b) * 800.0f, 1e-2f);
    }
}

TEST(OrbitStep, AStepOntoThePlanetCentreProjectsAlongTheHeading) {
    // 5.625 = 360 / 64: each start is exactly one step short of the centre.
    const Position planet{100.0f, 200.0f};
    const Ship north = orbit_once({100.0f, 194.375f}, 0.0f, planet);
    EXPECT_NEAR(north.position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(north.position.y, 1000.0f, 1e-3f);
    EXPECT_EQ(north.direction.value, 270.0f);  // straight out: the tie turns counter-clockwise

    const Ship east = orbit_once({94.375f, 200.0f}, 90.0f, planet);
    EXPECT_NEAR(east.position.x, 900.0f, 1e-2f);
    EXPECT_NEAR(east.position.y, 200.0f, 1e-2f);
    // Straight out: one of the two tangents (rounding of sin and cos decides which).
    const float d = east.direction.value;
    EXPECT_TRUE(std::fabs(d - 180.0f) < 1e-3f || d < 1e-3f || d > 360.0f - 1e-3f) << d;

    // Already at the centre with no time passing.
    const Ship still = orbit_once(planet, 180.0f, planet, Duration{});
    EXPECT_NEAR(still.position.y, planet.y - 800.0f, 1e-2f);
    EXPECT_TRUE(std::isfinite(still.direction.value));
}

TEST(OrbitStep, NonFiniteInputNeverWritesNaN) {
    const Position start{10.0f, 900.0f};
    for (float heading : {NAN, INFINITY}) {
        const Ship s = orbit_once(start, heading, {0.0f, 0.0f});
        EXPECT_EQ(s.position, start);
        EXPECT_EQ(s.velocity.value, 2.0f);
    }
    const Ship s = orbit_once({NAN, 0.0f}, 90.0f, {0.0f, 0.0f});
    EXPECT_TRUE(std::isnan(s.position.x));  // untouched, not produced
    EXPECT_EQ(s.direction.value, 90.0f);
}

TEST(OrbitStep, HeadingsStayInRangeAndShipsOnTheCircle) {
    const Position planet{0.0f, 0.0f};
    for (int i = 0; i < 360; i += 7) {
        for (float r : {1.0f, 799.0f, 800.0f, 12000.0f}) {
            const float b = static_cast<float>(i) * angle::DEG_TO_RAD;
            const Ship s = orbit_once({std::sin(b) * r, std::cos(b) * r}, static_cast<float>((i * 13) % 360), planet);
            EXPECT_GE(s.direction.value, 0.0f);
            EXPECT_LT(s.direction.value, 360.0f);
            EXPECT_NEAR(radius(s, planet), 800.0f, 1e-2f);
        }
    }
}

TEST(Angle, NormMapsIntoOneTurnAndHeadingsNeverReach360) {
    EXPECT_EQ(angle::norm(0.0f), 0.0f);
    EXPECT_NEAR(angle::norm(-angle::QUARTER_TURN), 3.0f * angle::QUARTER_TURN, 1e-6f);
    EXPECT_NEAR(angle::norm(5.0f * angle::FULL_TURN + 1.0f), 1.0f, 1e-4f);
    const float just_below_turn = std::nextafter(angle::FULL_TURN, 0.0f);
    ASSERT_EQ(angle::norm(-3.6e-7f), just_below_turn);       // reachable from a tiny negative angle
    ASSERT_EQ(just_below_turn * angle::RAD_TO_DEG, 360.0f);  // rounds up in f32
    EXPECT_EQ(angle::heading_degrees(just_below_turn), 0.0f);
    EXPECT_EQ(angle::heading_degrees(angle::QUARTER_TURN), 90.0f);
}

}  // namespace
}  // namespace calc::position
