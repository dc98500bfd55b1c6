// The server-state reconcilers in a small app: spawns, updates, lifetimes, easing and the own user and ship.
#include <gtest/gtest.h>

#include <engine/core/app.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/visibility.hpp>
#include <model/combat.hpp>
#include <model/model.hpp>
#include <model/ship.hpp>
#include <model/torpedo.hpp>
#include <model/universe.hpp>
#include <model/user.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace {

namespace sp = packets::server_packets;
namespace ss = client::ecs::game::server_state;
using client::resources::ServerState;
using model::Duration;
using model::moving::Position;

// An app with only the reconcilers; `frame` puts messages in the caches and runs one frame.
struct Reconcile {
    engine::App app;
    Reconcile() {
        app.add_plugin(ss::ServerStatePlugin);
        app.insert_resource(client::resources::OwnId{});
        app.insert_resource(ServerState{});
    }
    engine::World& world() { return app.world(); }
    void frame(std::initializer_list<sp::ServerPackets> packets) {
        auto& caches = world().resource_mut<ServerState>().bypass_change_detection();
        caches.clear();
        for (const auto& p : packets) {
            std::visit(
                [&](const auto& m) {
                    using M = std::decay_t<decltype(m)>;
                    if constexpr (std::is_same_v<M, sp::Player>) caches.players[m.user_info.id] = m;
                    if constexpr (std::is_same_v<M, sp::Planet>) caches.planets[m.id] = m;
                    if constexpr (std::is_same_v<M, sp::OwnShip> || std::is_same_v<M, sp::OtherShip> ||
                                  std::is_same_v<M, sp::HiddenShip>)
                        caches.ships[m.id] = m;
                    if constexpr (std::is_same_v<M, sp::Torpedo>) caches.torpedos[m.id] = m;
                    if constexpr (std::is_same_v<M, sp::Phaser>) caches.phasers[m.id] = m;
                    if constexpr (std::is_same_v<M, sp::SpatialForceBeam>) caches.spatial_force[m.id] = m;
                },
                p);
        }
        app.update_secs(1.0 / 60.0);
    }
    template <class Marker>
    std::vector<engine::Entity> with() {
        return world().query<engine::Entity>(engine::With<Marker>{}).entities();
    }
    std::optional<engine::Entity> by_id(std::uint32_t id) {
        for (auto [e, n] : world().query<engine::Entity, const model::NetworkEntityId>()) {
            if (n.value == id) return e;
        }
        return std::nullopt;
    }
    template <class C>
    const C* get(std::uint32_t id) {
        auto e = by_id(id);
        return e ? world().get<C>(*e) : nullptr;
    }
};

sp::Player player(std::uint32_t id, std::string name, sp::Faction faction, std::uint32_t receiver = 0) {
    return sp::Player{receiver, {id, std::move(name), faction}, 3, 4};
}

sp::OwnShip own_ship(std::uint32_t id, std::uint32_t user, Position at = {}, float speed = 0.0f) {
    sp::OwnShip s;
    s.id = id;
    s.user_id = user;
    s.shiptype = sp::ShipType::Cruiser;
    s.position = at;
    s.velocity = speed;
    s.hull_percent = 77;
    s.shield_percent = 66;
    s.max_velocity = 12;
    s.scan_range = 8000;
    return s;
}

sp::OtherShip other_ship(std::uint32_t id, std::uint32_t user, Position at = {}, float speed = 0.0f) {
    sp::OtherShip s;
    s.id = id;
    s.user_id = user;
    s.shiptype = sp::ShipType::Scout;
    s.position = at;
    s.velocity = speed;
    s.shield_percent = 50;
    return s;
}

TEST(SyncServerPosition, EasesWhenNearAndSnapsWhenFar) {
    struct Case {
        Position local, server;
        float speed;
        Position expected;
    } cases[] = {
        {{0, 0}, {50, 0}, 1.0f, {10, 0}},         // d 50 < 100, t 0.2
        {{0, 0}, {50, 0}, 0.01f, {50, 0}},        // d >= 1: snap
        {{0, 0}, {0.5f, 0}, 0.01f, {0.005f, 0}},  // t raised to 0.01
        {{0, 0}, {100, 0}, 5.0f, {20, 0}},        // t limited to 0.2
        {{7, 7}, {7, 7}, 0.0f, {7, 7}},           // at rest and equal
        {{0, 0}, {3, 4}, 0.0f, {3, 4}},           // at rest: snap
        {{0, 0}, {3, 4}, std::nanf(""), {3, 4}},
    };
    for (const Case& c : cases) {
        const Position got = ss::sync_server_position(c.local, c.server, c.speed);
        EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.speed;
        EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.speed;
    }
}

TEST(ReconcileUsers, SpawnsUsersAndRecognisesTheOwnOne) {
    Reconcile r;
    r.frame({player(7, "ann", sp::Faction::Team2, 7), player(8, "bob", sp::Faction::Team1, 7)});
    EXPECT_EQ(r.world().resource<client::resources::OwnId>().id, 7u);
    const auto own = r.with<client::components::OwnUserEntity>();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(r.world().get<engine::Name>(own[0])->value, "User Username(\"ann\"), (own)");
    EXPECT_EQ(*r.get<model::faction::Faction>(7), sp::Faction::Team2);
    EXPECT_EQ(r.get<model::combat::TotalKillCount>(7)->value, 3u);
    EXPECT_EQ(r.get<model::combat::TotalLossCount>(7)->value, 4u);
    EXPECT_EQ(r.get<model::RemainingLifetime>(7)->value, Duration::from_secs(10));
    EXPECT_EQ(r.world().get<engine::Name>(*r.by_id(8))->value, "User Username(\"bob\")");

    // Reported again: replaced in place, lifetime back to 10 s, nothing new.
    r.world().insert(*r.by_id(7), model::RemainingLifetime{Duration::from_secs(1)});
    r.frame({player(7, "ann", sp::Faction::Team3, 7)});
    EXPECT_EQ(r.with<model::user::Username>().size(), 2u);
    EXPECT_EQ(*r.get<model::faction::Faction>(7), sp::Faction::Team3);
    EXPECT_EQ(r.get<model::RemainingLifetime>(7)->value, Duration::from_secs(10));
}

TEST(ReconcileUsers, AKnownUserNamedAsReceiverBecomesTheOwnUserWhileTheOwnIdIsEmpty) {
    Reconcile r;
    r.frame({player(7, "ann", sp::Faction::Team2, 99)});  // not yet the receiver
    EXPECT_FALSE(r.world().resource<client::resources::OwnId>().id);
    r.frame({player(7, "ann", sp::Faction::Team2, 7)});
    EXPECT_EQ(r.world().resource<client::resources::OwnId>().id, 7u);
    EXPECT_EQ(r.with<client::components::OwnUserEntity>().size(), 1u);
}

TEST(ReconcileShips, OwnShipOfAKnownUserGetsEveryOwnShipComponent) {
    Reconcile r;
    r.frame({player(1, "ann", sp::Faction::Team1, 1), own_ship(5, 1)});
    EXPECT_TRUE(r.with<client::components::OwnShipEntity>().empty()) << "the user is created in the same frame";
    r.frame({player(1, "ann", sp::Faction::Team1, 1), own_ship(5, 1, {100, 200})});
    const auto e = r.by_id(5);
    ASSERT_TRUE(e);
    auto& w = r.world();
    EXPECT_TRUE(w.has<client::components::OwnShipEntity>(*e));
    EXPECT_TRUE(w.has<client::components::GameElement>(*e));
    EXPECT_EQ(w.get<engine::Name>(*e)->value, "Ship 5");
    EXPECT_EQ(w.get<model::Link>(*e)->value, *r.by_id(1));
    EXPECT_EQ(*w.get<model::faction::Faction>(*e), sp::Faction::Team1);
    EXPECT_EQ(w.get<client::components::HullPercent>(*e)->value, 77);
    EXPECT_EQ(w.get<client::components::MaxVelocity>(*e)->value, 12);
    EXPECT_EQ(w.get<model::ship::Scanner>(*e)->value, 8000);
    EXPECT_EQ(*w.get<Position>(*e), (Position{100, 200}));
    EXPECT_EQ(w.get<model::RemainingLifetime>(*e)->value, Duration::from_secs(5));
    EXPECT_TRUE(w.has<engine::Visibility>(*e));
}

TEST(ReconcileShips, DestroyedClassChangeDockedAndHiddenShips) {
    Reconcile r;
    r.frame({player(1, "ann", sp::Faction::Team1)});
    r.frame({player(1, "ann", sp::Faction::Team1), other_ship(5, 1, {0, 0}), other_ship(6, 1)});
    ASSERT_TRUE(r.by_id(5) && r.by_id(6));

    // Near and moving: eased; docked with Docked: the server position is not applied.
    r.world().insert(*r.by_id(6), model::ship::Docked{});
    auto docked = other_ship(6, 1, {500, 500}, 1.0f);
    docked.shipstatus.bits = model::shipstatus::ShipStatusSet::DOCKED;
    r.frame({player(1, "ann", sp::Faction::Team1), other_ship(5, 1, {50, 0}, 1.0f), docked});
    EXPECT_NEAR(r.get<Position>(5)->x, 10.0f, 1e-4f);
    EXPECT_EQ(*r.get<Position>(6), (Position{0, 0}));

    // Destroyed: marked, shields and hull 0, position kept; a new destroyed ship is never created.
    auto destroyed = other_ship(5, 1, {9999, 9999});
    destroyed.shipstatus.bits = model::shipstatus::ShipStatusSet::DESTROYED;
    auto new_destroyed = other_ship(9, 1);
    new_destroyed.shipstatus.bits = model::shipstatus::ShipStatusSet::DESTROYED;
    r.frame({player(1, "ann", sp::Faction::Team1), destroyed, new_destroyed});
    EXPECT_TRUE(r.world().has<client::components::Destroyed>(*r.by_id(5)));
    EXPECT_EQ(r.get<client::components::ShieldPercent>(5)->value, 0);
    EXPECT_EQ(r.get<client::components::HullPercent>(5)->value, 0);
    EXPECT_NEAR(r.get<Position>(5)->x, 10.0f, 1e-4f);
    EXPECT_FALSE(r.by_id(9));

    // A class change despawns; the next message creates it anew with the new class.
    auto refitted = other_ship(6, 1);
    refitted.shiptype = sp::ShipType::Battleship;
    r.frame({player(1, "ann", sp::Faction::Team1), refitted});
    EXPECT_FALSE(r.by_id(6));
    r.frame({player(1, "ann", sp::Faction::Team1), refitted});
    ASSERT_TRUE(r.by_id(6));
    EXPECT_EQ(*r.get<model::ship::ShipType>(6), sp::ShipType::Battleship);

    // Hidden: no position or speed, hidden.
    sp::HiddenShip hidden;
    hidden.id = 6;
    hidden.user_id = 1;
    hidden.shiptype = sp::ShipType::Battleship;
    r.frame({player(1, "ann", sp::Faction::Team1), hidden});
    EXPECT_EQ(r.get<Position>(6), nullptr);
    EXPECT_EQ(*r.get<engine::Visibility>(6), engine::Visibility::Hidden);

    // A ship of an unknown user is skipped; a user of faction Unknown gets no ship.
    r.frame({player(2, "eve", sp::Faction::Unknown), other_ship(20, 77)});
    r.frame({player(2, "eve", sp::Faction::Unknown), other_ship(21, 2)});
    EXPECT_FALSE(r.by_id(20));
    EXPECT_FALSE(r.by_id(21));
}

TEST(ReconcileProjectiles, LifetimesFromMillisecondsAndTheShortLifetimeRule) {
    engine::log::Capture log;
    Reconcile r;
    const sp::Torpedo short_torpedo{30, 150, sp::TorpedoStatus::Armed, sp::Faction::Team1, 5, {1, 2}, 0, 0, false};
    const sp::Torpedo plasma{31, 200, sp::TorpedoStatus::Armed, sp::Faction::Team2, 5, {1, 2}, 90, 3, true};
    const sp::Phaser short_phaser{40, 199, {1, 1}, 5};
    const sp::Phaser phaser{41, 1500, {1, 1}, 5};
    const sp::SpatialForceBeam short_beam{50, 10, {2, 2}, 5, packets::SpatialForceKind::Tractor};
    const sp::SpatialForceBeam beam{51, 2500, {2, 2}, 5, packets::SpatialForceKind::Pressure};
    r.frame({short_torpedo, plasma, short_phaser, phaser, short_beam, beam});
    EXPECT_FALSE(r.by_id(30));
    EXPECT_TRUE(
        log.contains(engine::log::Level::Warn, "Ignoring new Torpedo with short lifetime 150 to fix time glitches"));
    ASSERT_TRUE(r.by_id(31));
    EXPECT_EQ(r.world().get<engine::Name>(*r.by_id(31))->value, "Plasma 31");
    EXPECT_TRUE(r.world().has<model::torpedo::Plasma>(*r.by_id(31)));
    EXPECT_EQ(r.get<model::RemainingLifetime>(31)->value, Duration::from_millis(200));
    EXPECT_FALSE(r.by_id(40));
    EXPECT_EQ(r.get<model::RemainingLifetime>(41)->value, (Duration{1, 500'000'000}));
    EXPECT_EQ(r.get<client::components::Phaser>(41)->owner_id, 5u);
    EXPECT_FALSE(r.by_id(50));
    EXPECT_EQ(r.get<client::components::SpatialForceBeam>(51)->kind, packets::SpatialForceKind::Pressure);
    EXPECT_EQ(r.get<model::RemainingLifetime>(51)->value, (Duration{2, 500'000'000}));

    // An exploded torpedo keeps its position and lifetime; an unknown one reported exploded is not created.
    auto exploded = plasma;
    exploded.status = sp::TorpedoStatus::Exploded;
    exploded.position = {500, 500};
    exploded.lifetime = 9000;
    auto unknown = exploded;
    unknown.id = 32;
    r.frame({exploded, unknown});
    EXPECT_TRUE(r.world().has<client::components::Destroyed>(*r.by_id(31)));
    EXPECT_EQ(r.get<model::torpedo::Torpedo>(31)->status, sp::TorpedoStatus::Exploded);
    EXPECT_EQ(*r.get<Position>(31), (Position{1, 2}));
    EXPECT_FALSE(r.by_id(32));
}

TEST(ReconcileProjectiles, AnUnchangedBeamIsNotMarkedChanged) {
    Reconcile r;
    const sp::SpatialForceBeam beam{51, 2500, {2, 2}, 5, packets::SpatialForceKind::Tractor};
    r.frame({beam});
    const auto e = *r.by_id(51);
    const auto before = r.world().component_ticks<client::components::SpatialForceBeam>(e)->changed;
    r.frame({beam});
    EXPECT_EQ(r.world().component_ticks<client::components::SpatialForceBeam>(e)->changed, before);
    auto moved = beam;
    moved.position = {3, 3};
    r.frame({moved});
    EXPECT_NE(r.world().component_ticks<client::components::SpatialForceBeam>(e)->changed, before);
}

TEST(ReconcilePlanets, PlanetsHaveNoLifetimeAndAreUpdatedInPlace) {
    Reconcile r;
    r.frame({sp::Planet{10, {1, 2}, 0x01, sp::Faction::Team1, 3, "Earth"}});
    ASSERT_TRUE(r.by_id(10));
    EXPECT_EQ(r.world().get<engine::Name>(*r.by_id(10))->value, "Planet Earth");
    EXPECT_EQ(r.get<model::RemainingLifetime>(10), nullptr);
    EXPECT_TRUE(r.world().has<client::components::GameElement>(*r.by_id(10)));
    r.frame({sp::Planet{10, {1, 2}, 0x04, sp::Faction::Team2, 9, "Earth"}});
    EXPECT_EQ(r.with<model::universe::Planet>().size(), 1u);
    EXPECT_EQ(r.get<model::Armies>(10)->value, 9);
    EXPECT_EQ(*r.get<model::faction::Faction>(10), sp::Faction::Team2);
}

TEST(ReconcileCaches, AWrongPacketInACacheIsSkippedWithAWarning) {
    engine::log::Capture log;
    Reconcile r;
    auto& caches = r.world().resource_mut<ServerState>().bypass_change_detection();
    caches.players[1] = sp::Pong{1.0};
    caches.ships[1] = sp::Pong{1.0};
    caches.torpedos[1] = sp::Pong{1.0};
    caches.phasers[1] = sp::Pong{1.0};
    caches.planets[1] = sp::Pong{1.0};
    caches.spatial_force[1] = sp::Pong{1.0};
    r.app.update_secs(1.0 / 60.0);
    for (const char* cache : {"players", "ships", "torpedos", "phasers", "planets"}) {
        EXPECT_TRUE(log.contains(engine::log::Level::Warn,
                                 std::string("Strangely, server_state.") + cache + " cache contained a wrong packet"))
            << cache;
    }
    EXPECT_TRUE(log.contains(engine::log::Level::Warn,
                             "Strangely, server_state.spatial_force cache contained a wrong packet type"));
}

}  // namespace
