#include "shared/movement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/time.hpp"
#include "model/moving.hpp"
#include "model/resources.hpp"
#include "model/ship.hpp"
#include "model/universe.hpp"
#include "shared/lifetime.hpp"
#include "shared/tick_counter.hpp"

namespace shared::movement {
namespace {

using engine::Entity;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::DockPosition;
using model::ship::Orbit;
using model::universe::Planet;

// Length of one fixed step in seconds, equal to the 15625 microseconds that steps() feeds per
// frame. As a power of two it is exact in a float.
constexpr float dt = 1.0f / 64.0f;

// An app with both shared plugins, stepped one fixed step per frame.
class MovementTest : public ::testing::Test {
protected:
    MovementTest() {
        app.add_plugin(MovementPlugin);
        app.add_plugin(lifetime::LifetimePlugin);
    }

    // Runs frames until exactly `n` more fixed steps have run.
    void steps(int n) {
        const auto target = world().resource<TickCounter>().value + static_cast<unsigned>(n);
        for (int guard = 0; guard < 10 * n + 10 && world().resource<TickCounter>().value < target; ++guard) {
            app.update(std::chrono::microseconds(15625));
        }
        ASSERT_TRUE(world().resource<TickCounter>().value == target);
    }

    engine::World& world() { return app.world(); }
    // These accessors dereference the lookup directly, so the entity must be alive and have the
    // component.
    Position position(Entity e) { return *world().get<Position>(e); }
    float heading(Entity e) { return world().get<Direction>(e)->value; }

    engine::App app;
};

void expect_near(Position actual, Position expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(MovementTest, PluginsRegisterTheirSystemsAndResources) {
    const std::vector<std::string> fixed = app.system_order(engine::Phase::FixedUpdate);
    auto at = [&](const std::string& name) { return std::find(fixed.begin(), fixed.end(), name) - fixed.begin(); };
    for (const char* name : {"shared::movement::handle_undocked", "shared::movement::handle_orbit",
                             "shared::movement::handle_docks", "shared::lifetime::tick_counter"}) {
        EXPECT_LT(at(name), static_cast<long>(fixed.size())) << name;
    }
    EXPECT_LT(at("shared::movement::handle_undocked"), at("shared::movement::handle_docks"));
    const std::vector<std::string> last = app.system_order(engine::Phase::Last);
    EXPECT_NE(std::find(last.begin(), last.end(), "shared::lifetime::handle"), last.end());
    EXPECT_TRUE(world().has_resource<model::resources::ShipConfigurations>());
    EXPECT_TRUE(world().resource<model::resources::ShipConfigurations>().entries.empty());
    EXPECT_TRUE(world().resource<TickCounter>().value == 0);
}

TEST_F(MovementTest, FreeFlightMovesAlongTheHeading) {
    struct Case {
        float heading;
        float speed;
        Position expected;  // after one step from the origin
    };
    const Case cases[] = {
        {90.0f, 1.0f, {180.0f * dt, 0.0f}},
        {0.0f, 1.0f, {0.0f, 180.0f * dt}},
        {180.0f, 2.0f, {0.0f, -360.0f * dt}},
        {270.0f, 0.5f, {-90.0f * dt, 0.0f}},
        {45.0f, 1.0f, {std::sqrt(0.5f) * 180.0f * dt, std::sqrt(0.5f) * 180.0f * dt}},
        {30.0f, 0.0f, {0.0f, 0.0f}},
    };
    std::vector<Entity> ships;
    for (const Case& c : cases) {
        ships.push_back(
            world().spawn(Position{}, Direction{c.heading}, Velocity{c.speed}, model::ship::ShipType::Scout));
    }
    // A torpedo: only position, heading and speed.
    const Entity torpedo = world().spawn(Position{10.0f, 10.0f}, Direction{90.0f}, Velocity{1.0f});
    steps(1);
    for (std::size_t i = 0; i < ships.size(); ++i) {
        SCOPED_TRACE(cases[i].heading);
        expect_near(position(ships[i]), cases[i].expected);
        EXPECT_EQ(heading(ships[i]), cases[i].heading);
        EXPECT_EQ(world().get<Velocity>(ships[i])->value, cases[i].speed);
    }
    expect_near(position(torpedo), {10.0f + 180.0f * dt, 10.0f});
    steps(3);
    expect_near(position(torpedo), {10.0f + 4 * 180.0f * dt, 10.0f});
}

TEST_F(MovementTest, OrbitingShipsCircleTheirPlanet) {
    const Entity planet = world().spawn(Position{1000.0f, 0.0f}, Planet{"Rigel", 0});
    const Entity ship = world().spawn(Position{1000.0f, 1000.0f}, Direction{90.0f}, Velocity{0.5f}, Orbit{planet});
    steps(1);
    const Position p = position(ship);
    EXPECT_NEAR(std::hypot(p.x - 1000.0f, p.y), 800.0f, 1e-2f);
    EXPECT_GT(p.x, 1000.0f);  // advanced clockwise, not by free flight as well
    EXPECT_EQ(world().get<Velocity>(ship)->value, 2.0f);
    EXPECT_NEAR(heading(ship), 90.0f, 1.0f);
    steps(64);
    EXPECT_NEAR(std::hypot(position(ship).x - 1000.0f, position(ship).y), 800.0f, 1e-2f);
    EXPECT_TRUE(world().has<Orbit>(ship));
}

TEST_F(MovementTest, ALostPlanetEndsTheOrbitAndTheShipFliesOn) {
    const Entity planet = world().spawn(Position{0.0f, 0.0f}, Planet{"Vega", 0});
    const Entity ship = world().spawn(Position{0.0f, 800.0f}, Direction{90.0f}, Velocity{2.0f}, Orbit{planet});
    steps(2);
    const Position before = position(ship);
    const float last_heading = heading(ship);
    world().despawn(planet);
    steps(1);  // Orbit removed; the ship stays where it was this step
    EXPECT_FALSE(world().has<Orbit>(ship));
    EXPECT_EQ(position(ship), before);
    steps(1);  // then free flight at speed 2.0 along the last heading
    const float a = last_heading * 0.017453292f;
    expect_near(position(ship), {before.x + std::sin(a) * 360.0f * dt, before.y + std::cos(a) * 360.0f * dt});
}

TEST_F(MovementTest, OrbitNeedsAPlanetAndIsIgnoredOnPlanets) {
    // A target with a position but no Planet marker.
    const Entity rock = world().spawn(Position{0.0f, 0.0f});
    const Entity ship = world().spawn(Position{0.0f, 900.0f}, Direction{0.0f}, Velocity{1.0f}, Orbit{rock});
    // A planet that itself carries Orbit is not moved by either rule.
    const Entity other = world().spawn(Position{5000.0f, 0.0f}, Planet{"Sol", 0});
    const Entity moon =
        world().spawn(Position{5000.0f, 900.0f}, Direction{0.0f}, Velocity{1.0f}, Planet{"Moon", 0}, Orbit{other});
    steps(1);
    EXPECT_FALSE(world().has<Orbit>(ship));
    EXPECT_EQ(position(ship), (Position{0.0f, 900.0f}));
    EXPECT_TRUE(world().has<Orbit>(moon));
    EXPECT_EQ(position(moon), (Position{5000.0f, 900.0f}));
}

TEST_F(MovementTest, DockedShipsRideOnTheirSlot) {
    struct Case {
        float carrier_heading;
        DockPosition slot;
        Position expected;
        float expected_heading;
    };
    const Case cases[] = {
        {0.0f, DockPosition::Right, {600.0f, 0.0f}, 0.0f},
        {0.0f, DockPosition::Front, {0.0f, 600.0f}, 270.0f},
        {0.0f, DockPosition::Back, {0.0f, -600.0f}, 90.0f},
        {0.0f, DockPosition::Left, {-600.0f, 0.0f}, 180.0f},
        {90.0f, DockPosition::Front, {600.0f, 0.0f}, 0.0f},
        {300.0f, DockPosition::Back, {600.0f * std::sin(2.0943951f), 600.0f * std::cos(2.0943951f)}, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.carrier_heading + 1000.0f * static_cast<float>(c.slot));
        const Entity carrier = world().spawn(Position{0.0f, 0.0f}, Direction{c.carrier_heading}, Velocity{0.0f});
        const Entity ship =
            world().spawn(Position{99.0f, 99.0f}, Direction{123.0f}, Velocity{1.5f}, Docked{carrier, c.slot});
        world().insert(carrier, DockingBay({{ship, c.slot}}));
        steps(1);
        expect_near(position(ship), c.expected, 1e-2f);
        EXPECT_NEAR(heading(ship), c.expected_heading, 1e-3f);
        EXPECT_EQ(world().get<Velocity>(ship)->value, 1.5f);
        world().despawn(carrier);
        world().despawn(ship);
    }
}

TEST_F(MovementTest, DockingFollowsTheCarrierMovedInTheSameStep) {
    const Entity carrier = world().spawn(Position{0.0f, 0.0f}, Direction{90.0f}, Velocity{1.0f});
    const Entity ship = world().spawn(Position{}, Direction{}, Velocity{}, Docked{carrier, DockPosition::Back});
    // Listed twice: the first entry's slot counts.
    world().insert(
        carrier,
        DockingBay({{Entity{}, DockPosition::Front}, {ship, DockPosition::Back}, {ship, DockPosition::Front}}));
    steps(1);
    expect_near(position(ship), {180.0f * dt - 600.0f, 0.0f}, 1e-2f);
}

TEST_F(MovementTest, DockedShipsWithoutAUsableCarrierStayPut) {
    const Position start{50.0f, 60.0f};
    // Not listed in the bay.
    const Entity carrier = world().spawn(Position{}, Direction{}, DockingBay{});
    const Entity unlisted = world().spawn(start, Direction{10.0f}, Velocity{1.0f}, Docked{carrier, DockPosition::Left});
    // Carrier itself docked.
    const Entity docked_carrier = world().spawn(Position{}, Direction{}, Docked{carrier, DockPosition::Front});
    const Entity on_docked =
        world().spawn(start, Direction{10.0f}, Velocity{1.0f}, Docked{docked_carrier, DockPosition::Left});
    world().insert(docked_carrier, DockingBay({{on_docked, DockPosition::Left}}));
    // Carrier without a bay, and a carrier that is gone.
    const Entity no_bay = world().spawn(Position{}, Direction{});
    const Entity on_no_bay = world().spawn(start, Direction{10.0f}, Velocity{1.0f}, Docked{no_bay, DockPosition::Left});
    const Entity gone = world().spawn(Position{}, Direction{});
    const Entity orphan = world().spawn(start, Direction{10.0f}, Velocity{1.0f}, Docked{gone, DockPosition::Left});
    world().insert(gone, DockingBay({{orphan, DockPosition::Left}}));
    world().despawn(gone);
    steps(2);
    for (Entity e : {unlisted, on_docked, on_no_bay, orphan}) {
        EXPECT_EQ(position(e), start);
        EXPECT_EQ(heading(e), 10.0f);
    }
}

}  // namespace
}  // namespace shared::movement
