// The arena behind the fake game server: commands move and change the own ship, shots fly, hit and
// expire, rivals move and fall, and the same seed plays the same game.

#include "fake_arena.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace fakes {
namespace {

namespace sp = packets::server_packets;
namespace cp = packets::client_packets;
using Status = model::shipstatus::ShipStatusSet;

constexpr std::uint32_t kUser = 100;

struct Arena {
    explicit Arena(bool rivals_fire = false, int rivals = 3) : arena(ArenaOptions{7, 20, rivals, rivals_fire}) {
        arena.set_planets({sp::Planet{10, {0.0f, -3000.0f}, 0, sp::Faction::Team1, 5, "Earth"}});
        arena.launch(kUser, 500, sp::ShipType::Scout, sp::Faction::Team1);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) arena.step();
    }
    sp::OwnShip ship() {
        auto s = arena.own_ship(kUser);
        EXPECT_TRUE(s.has_value());
        return s.value_or(sp::OwnShip{});
    }
    FakeArena arena;
};

TEST(FakeArena, SteeringAndThrustMoveTheShipAlongItsHeading) {
    Arena a;
    const auto start = a.ship().position;
    a.arena.apply(kUser, cp::SetDirection{90.0f});
    a.arena.apply(kUser, cp::SetSpeed{6.0f});
    a.steps(40);
    const auto s = a.ship();
    EXPECT_NEAR(s.direction, 90.0f, 0.01f);
    EXPECT_NEAR(s.velocity, 6.0f, 0.01f);
    EXPECT_GT(s.position.x, start.x + 1000.0f);  // heading 90 is +x
    EXPECT_NEAR(s.position.y, start.y, 200.0f);
    a.arena.apply(kUser, cp::SetSpeed{99.0f});
    a.steps(40);
    EXPECT_EQ(a.ship().velocity, a.ship().max_velocity);  // capped at the class's top speed
}

TEST(FakeArena, TogglesSetAndClearTheirStatusBits) {
    struct Case {
        cp::ClientPackets command;
        std::uint16_t bit;
    };
    for (const Case& c : {Case{cp::Shields{}, Status::SHIELDS_UP}, Case{cp::Cloak{}, Status::CLOAKED},
                          Case{cp::Repair{}, Status::REPAIRING}}) {
        Arena a;
        a.arena.apply(kUser, c.command);
        a.steps(1);
        EXPECT_EQ(a.ship().shipstatus.bits & c.bit, c.bit) << c.command.index();
        a.arena.apply(kUser, c.command);
        a.steps(1);
        EXPECT_EQ(a.ship().shipstatus.bits & c.bit, 0) << c.command.index();
    }
}

TEST(FakeArena, OrbitCirclesTheNearestPlanetUntilTheNextCourse) {
    Arena a;
    a.arena.apply(kUser, cp::Orbit{});
    a.steps(60);
    const auto s = a.ship();
    EXPECT_NEAR(std::hypot(s.position.x, s.position.y + 3000.0f), 800.0f, 50.0f);
    EXPECT_NEAR(s.velocity, 2.0f, 0.01f);
    a.arena.apply(kUser, cp::SetSpeed{0.0f});
    a.steps(20);
    const auto stopped = a.ship().position;
    a.steps(5);
    EXPECT_EQ(a.ship().position, stopped);
}

TEST(FakeArena, TorpedoesFlyAlongTheirHeadingAndExpire) {
    Arena a;
    const auto own = a.ship().position;
    a.arena.apply(kUser, cp::FireTorpedo{180.0f});
    a.steps(1);
    ASSERT_EQ(a.arena.torpedoes().size(), 1u);
    const auto t = a.arena.torpedoes().front();
    EXPECT_EQ(t.owner_ship_id, 500u);
    EXPECT_EQ(t.status, sp::TorpedoStatus::Armed);
    EXPECT_LT(t.position.y, own.y);  // heading 180 is -y
    EXPECT_LT(t.lifetime, 2000u);
    a.steps(30);
    EXPECT_LT(a.arena.torpedoes().front().position.y, t.position.y - 1000.0f);
    a.steps(11);
    EXPECT_TRUE(a.arena.torpedoes().empty());
}

TEST(FakeArena, PhasersHitTheRivalAimedAtAndLastHalfASecond) {
    Arena a;
    const auto rival = a.arena.ships().front();
    a.arena.apply(kUser, cp::FirePhaser{rival.position});
    ASSERT_EQ(a.arena.phasers().size(), 1u);
    EXPECT_EQ(a.arena.phasers().front().owner_id, 500u);
    a.steps(1);
    EXPECT_LT(a.arena.ships().front().shield_percent, rival.shield_percent);
    a.steps(10);
    EXPECT_TRUE(a.arena.phasers().empty());
}

TEST(FakeArena, ADestroyedShipIsReportedThenGoneAndCanBeRefitted) {
    Arena a;
    EXPECT_FALSE(a.arena.can_launch(kUser));
    a.arena.destroy(kUser);
    EXPECT_TRUE(a.ship().shipstatus.contains(Status::DESTROYED));
    EXPECT_EQ(a.ship().hull_percent, 0);
    a.arena.apply(kUser, cp::SetSpeed{5.0f});  // a wreck takes no commands
    a.steps(5);
    EXPECT_EQ(a.ship().velocity, 0.0f);
    EXPECT_TRUE(a.arena.can_launch(kUser));
    a.steps(60);
    EXPECT_FALSE(a.arena.own_ship(kUser).has_value());
    a.arena.launch(kUser, 501, sp::ShipType::Destroyer, sp::Faction::Team1);
    EXPECT_EQ(a.ship().id, 501u);
    EXPECT_EQ(a.ship().hull_percent, 100);
}

// Their torpedoes hit: the shields go first, then the hull.
TEST(FakeArena, RivalsFireAtAShipInRangeUntilItFalls) {
    Arena a(true);
    bool destroyed = false;
    for (int i = 0; i < 20 * 120 && !destroyed; ++i) {
        a.arena.step();
        destroyed = a.ship().shipstatus.contains(Status::DESTROYED);
    }
    EXPECT_TRUE(destroyed);
}

TEST(FakeArena, TheSameSeedPlaysTheSameGame) {
    Arena a(true);
    Arena b(true);
    a.steps(200);
    b.steps(200);
    EXPECT_EQ(a.arena.ships(), b.arena.ships());
    EXPECT_EQ(a.arena.torpedoes(), b.arena.torpedoes());
}

}  // namespace
}  // namespace fakes
