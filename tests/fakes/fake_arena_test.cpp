// The arena behind the fake game server: commands move and change the own ship, shots fly, hit and
// expire, rivals move and fall, ships dock at their team's starbases, and the same seed plays the same game.

#include "fake_arena.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace fakes {
namespace {

namespace sp = packets::server_packets;
namespace cp = packets::client_packets;
using Status = model::shipstatus::ShipStatusSet;
using model::moving::Position;

constexpr std::uint32_t kUser = 100;

struct Arena {
    explicit Arena(bool rivals_fire = false, int rivals = 3, std::vector<ArenaStarbase> starbases = {})
        : arena(ArenaOptions{7, 20, rivals, rivals_fire}, starbases) {
        arena.set_planets({sp::Planet{10, {0.0f, -3000.0f}, 0, sp::Faction::Team1, 5, "Earth"}});
        arena.launch(kUser, 500, sp::ShipType::Scout, sp::Faction::Team1);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) arena.step();
    }
    sp::OwnShip ship(std::uint32_t user = kUser) {
        auto s = arena.own_ship(user);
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

// Each tick is one step of the shared rules, whatever the tick rate: a ship at speed 1 goes 180 / rate units per
// tick, and a docking ship is on its slot after the next tick.
TEST(FakeArena, EachTickIsOneFixedStep) {
    for (std::uint8_t rate : {std::uint8_t{20}, std::uint8_t{64}, std::uint8_t{100}, std::uint8_t{250}}) {
        FakeArena arena(ArenaOptions{1, rate, 0, false}, {ArenaStarbase{sp::Faction::Team1, {0, -2500}, 0.0f, 0.0f}});
        arena.launch(kUser, 500, sp::ShipType::Scout, sp::Faction::Team1);
        arena.apply(kUser, cp::SetSpeed{1.0f});
        for (int tick = 1; tick <= 3; ++tick) {
            arena.step();
            EXPECT_NEAR(arena.own_ship(kUser)->position.y, -1500.0f + tick * 180.0f / rate, 1e-3f) << int{rate};
        }
        arena.apply(kUser, cp::Orbit{});
        arena.step();
        EXPECT_NEAR(arena.own_ship(kUser)->position.y, -1900.0f, 1e-3f) << int{rate};
    }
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

constexpr float kRad = 0.017453292f;

// Where the shared docking rule puts a ship in `slot` around a carrier: 600 out, facing a quarter turn left.
struct SlotPlace {
    Position position;
    float direction;
};
SlotPlace slot_place(Position carrier, float carrier_heading, int slot) {
    const float a = (carrier_heading + 90.0f * static_cast<float>(slot)) * kRad;
    return {{carrier.x + 600.0f * std::sin(a), carrier.y + 600.0f * std::cos(a)},
            std::fmod(carrier_heading + 90.0f * static_cast<float>(slot) + 270.0f, 360.0f)};
}

void expect_in_slot(const sp::OwnShip& s, Position carrier, float carrier_heading, int slot, const std::string& what) {
    const SlotPlace want = slot_place(carrier, carrier_heading, slot);
    EXPECT_TRUE(s.shipstatus.contains(Status::DOCKED)) << what;
    EXPECT_EQ(s.velocity, 0.0f) << what;
    EXPECT_NEAR(s.position.x, want.position.x, 0.05f) << what;
    EXPECT_NEAR(s.position.y, want.position.y, 0.05f) << what;
    EXPECT_NEAR(std::fmod(s.direction - want.direction + 540.0f, 360.0f) - 180.0f, 0.0f, 0.01f) << what;
}

// The ship starts at (0, -1500); Orbit docks it in the slot on the side it came from.
TEST(FakeArena, OrbitDocksAtTheOwnTeamsStarbaseInTheSlotItApproached) {
    struct Case {
        Position base;
        float heading;
        int slot;  // 0 Front, 1 Right, 2 Back, 3 Left
    };
    const Case cases[] = {
        {{0, -2500}, 0.0f, 0}, {{0, -2500}, 90.0f, 3},    {{1000, -1500}, 0.0f, 3},
        {{0, -500}, 0.0f, 2},  {{-1000, -1500}, 0.0f, 1}, {{-800, -700}, 160.0f, 0},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.base.x) + "," + std::to_string(c.base.y);
        Arena a(false, 0, {ArenaStarbase{sp::Faction::Team1, c.base, c.heading, 0.0f}});
        a.arena.apply(kUser, cp::SetSpeed{3.0f});
        a.steps(1);  // moving when it docks
        a.arena.apply(kUser, cp::Orbit{});
        a.steps(1);
        const Position base = c.base;
        expect_in_slot(a.ship(), base, c.heading, c.slot, what);
        a.steps(20);
        expect_in_slot(a.ship(), base, c.heading, c.slot, what + " later");
        a.arena.apply(kUser, cp::Orbit{});  // docked already: stays
        a.steps(1);
        expect_in_slot(a.ship(), base, c.heading, c.slot, what + " again");
    }
}

TEST(FakeArena, ADockedShipTurnsWithItsStarbase) {
    Arena a(false, 0, {ArenaStarbase{sp::Faction::Team1, {0, -2500}, 0.0f, 18.0f}});
    a.arena.apply(kUser, cp::Orbit{});
    a.steps(1);
    expect_in_slot(a.ship(), {0, -2500}, 0.9f, 0, "first step");
    a.steps(19);
    expect_in_slot(a.ship(), {0, -2500}, 18.0f, 0, "a second later");
    const auto bases = a.arena.ships();
    ASSERT_EQ(bases.size(), 1u);
    EXPECT_NEAR(bases[0].direction, 18.0f, 0.01f);
}

// Only the own team's starbase, close enough, takes a ship, and a starbase does not dock; the planet in reach
// is circled instead.
TEST(FakeArena, OrbitDoesNotDockAtAnotherTeamsOrAFarStarbaseNorDockAStarbase) {
    struct Case {
        const char* what;
        ArenaStarbase base;
        sp::ShipType type;
    };
    const Case cases[] = {
        {"other team", {sp::Faction::Team2, {0, -2500}, 0.0f, 0.0f}, sp::ShipType::Scout},
        {"out of reach", {sp::Faction::Team1, {0, -2700.5f}, 0.0f, 0.0f}, sp::ShipType::Scout},
        {"a starbase", {sp::Faction::Team1, {0, -2500}, 0.0f, 0.0f}, sp::ShipType::Starbase},
    };
    for (const Case& c : cases) {
        Arena a(false, 0, {c.base});
        a.arena.launch(kUser, 500, c.type, sp::Faction::Team1);
        a.arena.apply(kUser, cp::Orbit{});
        a.steps(30);
        const auto s = a.ship();
        EXPECT_FALSE(s.shipstatus.contains(Status::DOCKED)) << c.what;
        EXPECT_NEAR(std::hypot(s.position.x, s.position.y + 3000.0f), 800.0f, 50.0f) << c.what;  // orbits Earth
    }
    // Just within reach it docks.
    Arena a(false, 0, {ArenaStarbase{sp::Faction::Team1, {0, -2699.5f}, 0.0f, 0.0f}});
    a.arena.apply(kUser, cp::Orbit{});
    a.steps(1);
    EXPECT_TRUE(a.ship().shipstatus.contains(Status::DOCKED));
}

// Four slots: a fifth ship is refused until one leaves; a course or a speed undocks, and a destroyed ship's
// slot is free again.
TEST(FakeArena, FourSlotsFillInTurnAndFreeOnUndocking) {
    const Position base{0, -2500};
    Arena a(false, 0, {ArenaStarbase{sp::Faction::Team1, base, 0.0f, 0.0f}});
    a.arena.set_planets({});  // a refused ship waits where it is
    for (std::uint32_t u = kUser + 1; u <= kUser + 4; ++u)
        a.arena.launch(u, 500 + u, sp::ShipType::Scout, sp::Faction::Team1);
    for (std::uint32_t u = kUser; u <= kUser + 3; ++u) a.arena.apply(u, cp::Orbit{});
    a.steps(1);
    // All came from the front: Front, then clockwise.
    for (int i = 0; i < 4; ++i) expect_in_slot(a.ship(kUser + i), base, 0.0f, i, "ship " + std::to_string(i));
    a.arena.apply(kUser + 4, cp::Orbit{});
    a.steps(1);
    EXPECT_FALSE(a.ship(kUser + 4).shipstatus.contains(Status::DOCKED));

    // A speed undocks: the ship leaves along its slot's heading (Right faces 0: +y).
    a.arena.apply(kUser + 1, cp::SetSpeed{4.0f});
    a.steps(20);
    const auto left = a.ship(kUser + 1);
    EXPECT_FALSE(left.shipstatus.contains(Status::DOCKED));
    EXPECT_NEAR(left.velocity, 4.0f, 0.01f);
    EXPECT_NEAR(left.position.x, 600.0f, 0.5f);
    EXPECT_GT(left.position.y, base.y + 500.0f);
    // A course undocks too and is followed.
    a.arena.apply(kUser + 2, cp::SetDirection{45.0f});
    a.steps(5);
    EXPECT_FALSE(a.ship(kUser + 2).shipstatus.contains(Status::DOCKED));
    EXPECT_NEAR(a.ship(kUser + 2).direction, 45.0f, 0.01f);
    // A hit does not knock a ship out of its slot; its destruction does.
    a.arena.apply(kUser + 4, cp::FireTorpedo{180.0f});  // at the ship in the front slot
    a.steps(10);
    EXPECT_LT(a.ship(kUser).hull_percent, 100);
    expect_in_slot(a.ship(kUser), base, 0.0f, 0, "hit");
    a.arena.destroy(kUser + 3);
    a.steps(1);
    EXPECT_FALSE(a.ship(kUser + 3).shipstatus.contains(Status::DOCKED));

    // The ship waiting in front now gets the first free slot clockwise from the front: Right.
    a.arena.apply(kUser + 4, cp::Orbit{});
    a.steps(1);
    expect_in_slot(a.ship(kUser + 4), base, 0.0f, 1, "fifth ship");
    // The first ship never moved.
    expect_in_slot(a.ship(kUser), base, 0.0f, 0, "first ship");
}

TEST(FakeArena, StarbasesAreReportedWithTheirTeamsUsers) {
    Arena a(false, 2, team_starbases());
    const auto players = a.arena.rival_players();
    const auto ships = a.arena.ships();
    ASSERT_EQ(ships.size(), 6u);
    int bases = 0;
    for (const auto& s : ships) {
        if (s.shiptype != sp::ShipType::Starbase) continue;
        ++bases;
        EXPECT_EQ(s.velocity, 0.0f);
        const auto owner = std::find_if(players.begin(), players.end(),
                                        [&](const sp::Player& p) { return p.user_info.id == s.user_id; });
        ASSERT_NE(owner, players.end());
        EXPECT_NE(owner->user_info.faction, sp::Faction::Neutral);
    }
    EXPECT_EQ(bases, 4);
}

TEST(FakeArena, TheSameSeedPlaysTheSameGame) {
    Arena a(true, 3, team_starbases());
    Arena b(true, 3, team_starbases());
    a.steps(200);
    b.steps(200);
    EXPECT_EQ(a.arena.ships(), b.arena.ships());
    EXPECT_EQ(a.arena.torpedoes(), b.arena.torpedoes());
}

}  // namespace
}  // namespace fakes
