// The assembled client runs the shared rules: movement and the tick counter on every fixed step,
// in the order the rules need, and the lifetime rule at the end of every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <engine/core/time.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <model/universe.hpp>
#include <shared/tick_counter.hpp>
#include <string>
#include <vector>

#include "support/headless_client.hpp"

namespace {

using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::DockPosition;
using model::ship::Orbit;

const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;

class SharedRulesInClient : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
        ASSERT_TRUE(client.start());
        client.frames(1);
    }
    engine::World& world() { return client.app->world(); }
    std::uint64_t ticks() { return static_cast<std::uint64_t>(world().resource<shared::TickCounter>().value); }

    client_test::HeadlessClient client;
};

std::ptrdiff_t index_of(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : it - names.begin();
}

TEST_F(SharedRulesInClient, RegistersTheRulesInTheirPhases) {
    const auto fixed = client.app->system_order(engine::Phase::FixedUpdate);
    for (const char* name : {"shared::movement::handle_undocked", "shared::movement::handle_orbit",
                             "shared::movement::handle_docks", "shared::lifetime::tick_counter"}) {
        EXPECT_GE(index_of(fixed, name), 0) << name;
    }
    EXPECT_LT(index_of(fixed, "shared::movement::handle_undocked"), index_of(fixed, "shared::movement::handle_docks"));
    EXPECT_GE(index_of(client.app->system_order(engine::Phase::Last), "shared::lifetime::handle"), 0);
    for (engine::Phase other : {engine::Phase::PreUpdate, engine::Phase::Update, engine::Phase::PostUpdate}) {
        const auto names = client.app->system_order(other);
        EXPECT_EQ(index_of(names, "shared::movement::handle_undocked"), -1);
        EXPECT_EQ(index_of(names, "shared::lifetime::handle"), -1);
    }
}

TEST_F(SharedRulesInClient, ShipsMoveOncePerFixedStepAndExpiredEntitiesGo) {
    // A carrier flying along +x with a ship in its back slot, and a short-lived torpedo.
    const auto carrier = world().spawn(Position{0.0f, 0.0f}, Direction{90.0f}, Velocity{1.0f});
    const auto docked = world().spawn(Position{}, Direction{}, Velocity{}, Docked{carrier, DockPosition::Back});
    world().insert(carrier, DockingBay({{docked, DockPosition::Back}}));
    const auto torpedo = world().spawn(Position{0.0f, 0.0f}, Direction{0.0f}, Velocity{2.0f},
                                       model::RemainingLifetime{model::Duration::from_millis(100)});
    const std::uint64_t start = ticks();

    // Each 1/60 s frame spends 16666667 ns of lifetime: 16666665 ns are left after five frames,
    // fewer than the sixth frame takes.
    client.frames(5);
    ASSERT_TRUE(world().is_alive(torpedo));
    client.frames(1);
    EXPECT_FALSE(world().is_alive(torpedo));

    client.frames(24);  // 0.5 s in all: 32 steps of 1/64 s
    const std::uint64_t steps = ticks() - start;
    EXPECT_EQ(steps, 32u);
    const float travelled = 180.0f * static_cast<float>(steps) / 64.0f;
    const Position p = *world().get<Position>(carrier);
    EXPECT_NEAR(p.x, travelled, 1e-2f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    // The docked ship rides behind the carrier, turned a quarter counter-clockwise from the
    // carrier-to-slot direction (270 degrees).
    const Position q = *world().get<Position>(docked);
    EXPECT_NEAR(q.x, travelled - 600.0f, 1e-2f);
    EXPECT_NEAR(q.y, 0.0f, 1e-2f);
    EXPECT_NEAR(world().get<Direction>(docked)->value, 180.0f, 1e-3f);
}

TEST_F(SharedRulesInClient, AnOrbitWhosePlanetIsGoneEndsAndTheShipFliesOn) {
    const auto planet = world().spawn(Position{0.0f, 0.0f}, model::universe::Planet{"Vega", 0});
    const auto ship = world().spawn(Position{0.0f, 800.0f}, Direction{90.0f}, Velocity{2.0f}, Orbit{planet});
    client.frames(10);
    const Position on_circle = *world().get<Position>(ship);
    EXPECT_NEAR(std::hypot(on_circle.x, on_circle.y), 800.0f, 1e-2f);
    world().despawn(planet);
    client.frames(10);
    EXPECT_FALSE(world().has<Orbit>(ship));
    const Position later = *world().get<Position>(ship);
    EXPECT_GT(std::hypot(later.x, later.y), 800.0f);  // off the circle, in free flight
    EXPECT_EQ(world().get<Velocity>(ship)->value, 2.0f);
}

}  // namespace
