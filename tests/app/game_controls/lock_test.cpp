// The lock autopilot in a whole headless client: locking with L over the minimap, the speed law at
// its distance and angle boundaries in f32, the course hysteresis, arrival and the lost target.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/render/gizmos.hpp>

#include "control_world.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/view.hpp"

namespace {

using namespace game_controls_test;
using client::ecs::game::lock::LockCurveGizmos;
using P = cp::ClientPackets;

constexpr Vec2 kMinimapCentre{1152, 128};  // world (0, 0)

// The lock curve's lines of the last frame (lines are forgotten at the end of each frame).
struct Seen {
    std::vector<engine::GizmoLine> lines;
};

struct LockWorld : ControlWorld {
    LockWorld() {
        if (!app) return;
        hud().teamlist = false;
        app->insert_resource(Seen{});
        app->add_system(engine::Phase::PostUpdate, [](engine::SystemContext& cx) {
            cx.resource_mut<Seen>()->lines = cx.resource_mut<engine::GizmoStore>()->group<LockCurveGizmos>().lines;
        });
        frames(1);
    }
    // Locks `planet` directly and steps one frame; returns what was sent in it.
    std::vector<P> lock_on(Entity planet) {
        take();
        set_lock(planet);
        frames(1);
        return take();
    }
    std::size_t curve_lines() { return world().resource<Seen>().lines.size(); }
};

// The speed the autopilot asks for, in f32 as it computes it.
float expected_speed(float heading, float direction, float d) {
    float e = std::fmod(heading - direction + 360.0f, 360.0f);
    if (e > 180.0f) e -= 360.0f;
    const float m = std::cos(e * 0.017453292f);
    if (m < 0.5f) return 0.0f;
    if (d >= 6000.0f) return 9.0f * m;
    return 9.0f * m * std::clamp((d - 200.0f) / 5800.0f, 0.0f, 1.0f);
}

TEST(Lock, LKeyLocksTheNearestPlanetWithinRangeOfTheMinimapPoint) {
    LockWorld g;
    const Entity far = g.planet(901, "Far", 0, Faction::Team1, Position{1600.2f, 0});
    g.cursor(kMinimapCentre);
    g.keys({}, KeyCode::KeyL);
    EXPECT_FALSE(g.lock().has_value());
    const Entity edge = g.planet(902, "Edge", 0, Faction::Team1, Position{0, -1600});
    for (KeyCode m : {KeyCode::ShiftLeft, KeyCode::ControlRight, KeyCode::AltLeft}) {
        g.keys({m}, KeyCode::KeyL);
        EXPECT_FALSE(g.lock().has_value());
    }
    g.keys({}, KeyCode::KeyL);
    EXPECT_EQ(g.lock(), edge);
    // L again ends the lock wherever the cursor is.
    g.cursor(Vec2{300, 600});
    g.keys({}, KeyCode::KeyL);
    EXPECT_FALSE(g.lock().has_value());
    // Over the zoom view, L does nothing even with a planet under the cursor.
    g.world().insert(far, Position{(300.0f - 640.0f) * 23.4375f, (360.0f - 600.0f) * 23.4375f});
    g.keys({}, KeyCode::KeyL);
    EXPECT_FALSE(g.lock().has_value());
    // A focused widget takes the key.
    g.cursor(kMinimapCentre);
    g.world().insert_resource(client::resources::FocusElement{g.own_user, engine::Color::none()});
    g.keys({}, KeyCode::KeyL);
    EXPECT_FALSE(g.lock().has_value());
}

TEST(Lock, WorkedExampleSendsFullSpeedOnceAndNoCourse) {
    LockWorld g;
    const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, Position{0, 10000});
    EXPECT_TRUE(same_packets(g.lock_on(planet), {cp::SetSpeed{9.0f}}));
    g.frames(5);
    EXPECT_TRUE(g.take().empty());
    EXPECT_EQ(g.curve_lines(), 20u);
}

TEST(Lock, SpeedLawAtItsDistanceAndAngleBoundaries) {
    struct Case {
        Position planet;
        float direction;
        float velocity;
        std::optional<float> course;  // the SetDirection expected, if any
    };
    const float far = 10000.0f;
    const Case cases[] = {
        {{0, 3100}, 0.0f, 0.0f, std::nullopt},                        // 9 x 2900 / 5800 = 4.5
        {{0, 6000}, 0.0f, 0.0f, std::nullopt},                        // full speed from 6000
        {{0, 5999}, 0.0f, 0.0f, std::nullopt},                        // just inside the ramp
        {{far * 0.70710677f, far * 0.70710677f}, 0.0f, 0.0f, 45.0f},  // 9 cos 45
        {{0, far}, 59.9f, 0.0f, 0.0f},                                // inside the 60 degree cone
        {{0, far}, 60.0f, 0.0f, 0.0f},                                // the boundary in f32
        {{0, far}, 60.1f, 0.0f, 0.0f},                                // outside: speed 0
        {{far, 0}, 0.0f, 5.0f, 90.0f},                                // 90 off: speed 0, course anyway
        {{0, 150}, 0.0f, 5.0f, std::nullopt},                         // within 200, still fast
    };
    for (const Case& c : cases) {
        LockWorld g;
        g.set_ship(Position{0, 0}, c.direction, c.velocity);
        const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, c.planet);
        const auto got = g.lock_on(planet);
        const float h = client::ecs::game::control::heading_degrees({0, 0}, {c.planet.x, c.planet.y});
        const float d = std::sqrt(c.planet.x * c.planet.x + c.planet.y * c.planet.y);
        const float s = expected_speed(h, c.direction, d);
        std::vector<P> expected;
        if (std::fabs(s - c.velocity) > 0.5f) expected.push_back(cp::SetSpeed{s});
        float seeded = c.direction;
        float diff = std::fmod(h - seeded + 360.0f, 360.0f);
        if (diff > 180.0f) diff = 360.0f - diff;
        if (diff > 1.0f) expected.push_back(cp::SetDirection{h});
        EXPECT_TRUE(same_packets(got, expected)) << c.planet.x << "," << c.planet.y << " dir " << c.direction << ": "
                                                 << describe(got) << " want " << describe(expected);
        // Exact f32 speeds.
        for (const P& p : got)
            if (const auto* sp = std::get_if<cp::SetSpeed>(&p)) {
                EXPECT_EQ(sp->speed, s);
            }
        if (c.course) {
            ASSERT_FALSE(got.empty());
            EXPECT_TRUE(same_packet(got.back(), cp::SetDirection{*c.course})) << describe(got);
        }
    }
    EXPECT_EQ(expected_speed(0, 0, 3100), 4.5f);
    EXPECT_EQ(expected_speed(60.0f, 0.0f, 10000.0f) == 0.0f, std::cos(60.0f * 0.017453292f) < 0.5f);
}

TEST(Lock, ArrivalNeedsDistanceBelow900AndVelocityAtMost2) {
    struct Case {
        float distance;
        float velocity;
        bool orbit;
    };
    const Case cases[] = {{899.0f, 2.0f, true}, {900.0f, 2.0f, false}, {899.0f, 2.1f, false}, {0.0f, 0.0f, true}};
    for (const Case& c : cases) {
        LockWorld g;
        g.set_ship(Position{0, 0}, 0.0f, c.velocity);
        const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, Position{0, c.distance});
        const auto got = g.lock_on(planet);
        const bool orbit =
            std::any_of(got.begin(), got.end(), [](const P& p) { return std::holds_alternative<cp::Orbit>(p); });
        EXPECT_EQ(orbit, c.orbit) << c.distance << " " << c.velocity << ": " << describe(got);
        EXPECT_EQ(g.lock().has_value(), !c.orbit) << c.distance;
        if (c.orbit) {
            EXPECT_EQ(got.size(), 1u) << describe(got);
        }
    }
}

TEST(Lock, ANewLockAfterArrivingOnThePlanetItselfStillSteers) {
    LockWorld g;
    const Entity here = g.planet(901, "Here", 0, Faction::Team1, Position{0, 0});
    EXPECT_TRUE(same_packets(g.lock_on(here), {cp::Orbit{}}));
    // The ship now flies east at 3; a planet far to the north-east gets speed and course.
    g.set_ship(Position{0, 0}, 90.0f, 3.0f);
    const Entity there = g.planet(902, "There", 0, Faction::Team1, Position{10000, 10000});
    const auto got = g.lock_on(there);
    const float h = client::ecs::game::control::heading_degrees({0, 0}, {10000, 10000});
    EXPECT_TRUE(same_packets(got, {cp::SetSpeed{expected_speed(h, 90.0f, 14142.136f)}, cp::SetDirection{h}}))
        << describe(got);
}

TEST(Lock, ANewLockStartsFromWhatTheShipDoesNow) {
    LockWorld g;
    const Entity a = g.planet(901, "A", 0, Faction::Team1, Position{0, 10000});
    EXPECT_TRUE(same_packets(g.lock_on(a), {cp::SetSpeed{9.0f}}));
    // The player slows to 2 by hand (ending the lock); the same planet locked again gets 9 again.
    g.keys({}, KeyCode::Digit2);
    EXPECT_FALSE(g.lock().has_value());
    g.set_ship(Position{0, 0}, 0.0f, 2.0f);
    EXPECT_TRUE(same_packets(g.lock_on(a), {cp::SetSpeed{9.0f}}));
}

TEST(Lock, SmallDriftsAddUpBeforeACourseIsSent) {
    LockWorld g;
    const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, Position{0, 10000});
    g.lock_on(planet);
    // The planet drifts east: 0.6 degrees, then 1.2 degrees from the last course (0).
    const float x1 = 10000.0f * std::tan(0.6f * 0.017453292f);
    g.world().insert(planet, Position{x1, 10000});
    g.frames(1);
    EXPECT_TRUE(g.take().empty());
    const float x2 = 10000.0f * std::tan(1.2f * 0.017453292f);
    g.world().insert(planet, Position{x2, 10000});
    g.frames(1);
    const auto got = g.take();
    ASSERT_EQ(got.size(), 1u) << describe(got);
    EXPECT_TRUE(std::holds_alternative<cp::SetDirection>(got[0]));
}

TEST(Lock, ADespawnedTargetEndsTheLockAndTheCurve) {
    LockWorld g;
    const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, Position{0, 10000});
    g.lock_on(planet);
    EXPECT_EQ(g.curve_lines(), 20u);
    g.world().despawn(planet);
    g.frames(2);
    EXPECT_FALSE(g.lock().has_value());
    EXPECT_EQ(g.curve_lines(), 0u);
    // The own ship is never a target.
    g.set_lock(g.own_ship);
    g.frames(1);
    EXPECT_FALSE(g.lock().has_value());
}

TEST(Lock, CurveIsTwentyDashesInTheFactionColourEndingAtThePlanet) {
    LockWorld g;
    const Entity planet = g.planet(901, "Earth", 0, Faction::Team1, Position{3000, 4000});
    g.set_lock(planet);
    engine::Color expected =
        client::ecs::game::view::faction_color(g.world().resource<client::assets::theme::Theme>(), Faction::Team1);
    g.frames(1);
    const auto& lines = g.world().resource<Seen>().lines;
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_GT(std::hypot(lines.front().start.x, lines.front().start.y), 1.0f);  // a gap first
    EXPECT_NEAR(lines.back().end.x, 3000.0f, 1e-2f);
    EXPECT_NEAR(lines.back().end.y, 4000.0f, 1e-2f);
    for (const auto& l : lines) {
        EXPECT_EQ(l.start_color, expected);
        EXPECT_EQ(l.start.z, 0.0f);
    }
    const auto& config = g.world().resource_mut<engine::GizmoStore>()->config<LockCurveGizmos>();
    EXPECT_EQ(config.render_layers, engine::RenderLayers::from_layers({0, 1}));
    // Less than one unit apart: no curve.
    g.world().insert(planet, Position{0.5f, 0.5f});
    g.frames(1);
    EXPECT_TRUE(g.world().resource<Seen>().lines.empty());
}

}  // namespace
