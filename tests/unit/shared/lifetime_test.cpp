#include "shared/lifetime.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/app.hpp"
#include "engine/core/hierarchy.hpp"
#include "engine/core/log.hpp"
#include "engine/core/name.hpp"
#include "model/model.hpp"
#include "shared/tick_counter.hpp"

namespace shared::lifetime {
namespace {

using model::Duration;
using model::RemainingLifetime;
using namespace std::chrono_literals;

class LifetimeTest : public ::testing::Test {
protected:
    LifetimeTest() {
        app.add_plugin(LifetimePlugin);
        app.update(0ms);  // start-up frame
    }
    engine::World& world() { return app.world(); }
    engine::App app;
};

TEST_F(LifetimeTest, TickCounterCountsFixedSteps) {
    const auto start = world().resource<TickCounter>().value;
    // A fixed step is 15625 microseconds, or 1/64 s. The two half steps below add up to one tick,
    // so time left over from a frame must carry into the next.
    app.update(15625us * 3);
    EXPECT_TRUE(world().resource<TickCounter>().value == start + 3);
    app.update(7812500ns);
    app.update(7812500ns);
    EXPECT_TRUE(world().resource<TickCounter>().value == start + 4);
}

TEST_F(LifetimeTest, LifetimesShrinkByTheFrameAndExpireAfterZero) {
    const auto e = world().spawn(RemainingLifetime{Duration::from_millis(1000)});
    const auto exact = world().spawn(RemainingLifetime{Duration::from_millis(100)});
    // With 99 ms left, a 100 ms frame overspends it, so it goes in the same frame.
    const auto short_lived = world().spawn(RemainingLifetime{Duration::from_millis(99)});
    app.update(100ms);
    EXPECT_EQ(world().get<RemainingLifetime>(e)->value, Duration::from_millis(900));
    ASSERT_TRUE(world().is_alive(exact));  // exactly spent: lives one more frame at zero
    EXPECT_EQ(world().get<RemainingLifetime>(exact)->value, Duration{});
    EXPECT_FALSE(world().is_alive(short_lived));
    app.update(1ms);
    EXPECT_FALSE(world().is_alive(exact));
    EXPECT_EQ(world().get<RemainingLifetime>(e)->value, Duration::from_millis(899));
}

TEST_F(LifetimeTest, UsesTheCappedGameDelta) {
    const auto e = world().spawn(RemainingLifetime{Duration::from_millis(300)});
    app.update(1s);  // game time advances by 0.25 s at most
    ASSERT_TRUE(world().is_alive(e));
    EXPECT_EQ(world().get<RemainingLifetime>(e)->value, Duration::from_millis(50));
}

TEST_F(LifetimeTest, ExpiryDespawnsDescendantsAndLogsTheName) {
    engine::log::set_level(engine::log::Level::Debug);
    engine::log::Capture capture;
    const auto parent = world().spawn(RemainingLifetime{Duration::from_millis(1)}, engine::Name{"Torpedo 7"});
    const auto child = world().spawn(engine::Name{"trail"});
    world().set_parent(child, parent);
    const auto unnamed = world().spawn(RemainingLifetime{});
    app.update(10ms);
    EXPECT_FALSE(world().is_alive(parent));
    EXPECT_FALSE(world().is_alive(child));
    EXPECT_FALSE(world().is_alive(unnamed));
    EXPECT_TRUE(capture.contains(engine::log::Level::Debug,
                                 "removing entity (Torpedo 7) and its children due to lifetime end"));
    EXPECT_TRUE(
        capture.contains(engine::log::Level::Debug, "removing entity (unnamed) and its children due to lifetime end"));
    engine::log::set_level(engine::log::Level::Info);
}

}  // namespace
}  // namespace shared::lifetime
