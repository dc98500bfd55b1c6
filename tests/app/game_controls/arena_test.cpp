// The game against the playable fake game server: a whole headless client whose commands the arena applies
// with the shared fixed-tick rules. The lock autopilot flies the ship to a planet and into orbit; Orbit at the
// team's starbase docks the ship in a slot, where the client draws it, and a speed undocks it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <engine/core/query.hpp>
#include <engine/render/transform.hpp>
#include <functional>
#include <model/universe.hpp>
#include <string>

#include "ecs/game/control.hpp"
#include "ecs/game/lock.hpp"
#include "quic_game.hpp"

namespace {

using namespace std::chrono_literals;
using client::components::OwnShipEntity;
using engine::Entity;
using engine::KeyCode;
using engine::Vec2;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::DockPosition;
using model::ship::ShipType;
namespace cp = packets::client_packets;
namespace sp = packets::server_packets;

constexpr float kRad = 0.017453292f;

float distance(Position a, Position b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

std::string describe(const std::vector<cp::ClientPackets>& packets) {
    std::string out;
    for (const auto& p : packets) out += std::to_string(p.index()) + " ";
    return out;
}

class ArenaGame : public game_controls_test::QuicGame {
protected:
    // An arena without rivals (nothing shoots), the given starbases and planets.
    void start_arena(std::vector<fakes::ArenaStarbase> starbases, std::vector<sp::Planet> planets) {
        fakes::ArenaOptions arena;
        arena.seed = 3;
        arena.rivals = 0;
        arena.rivals_fire = false;
        start_server(arena, std::move(starbases));
        fakes::ScriptedWorld w;
        w.planets = std::move(planets);
        server->set_world(std::move(w));
    }

    // The own ship as the client's world holds it.
    Entity own_ship() {
        auto single = world().query<Entity>(engine::With<OwnShipEntity>{}).single();
        EXPECT_TRUE(single.has_value());
        return single ? std::get<0>(*single) : Entity{};
    }
    Position position(Entity e) {
        const auto* p = world().get<Position>(e);
        EXPECT_NE(p, nullptr);
        return p ? *p : Position{};
    }
    // The own ship as the server last reported it.
    sp::OwnShip server_ship() {
        const auto users = server->users();
        EXPECT_EQ(users.size(), 1u);
        if (users.empty() || !users.begin()->second.ship) return {};
        return *users.begin()->second.ship;
    }
    // An entity with component C that `match` accepts, once the server's stream has brought it.
    template <class C>
    std::optional<Entity> find(const std::function<bool(Entity, const C&)>& match) {
        std::optional<Entity> found;
        step_until([&] {
            for (auto [e, c] : world().query<Entity, const C>())
                if (match(e, c)) found = e;
            return found.has_value();
        });
        return found;
    }
};

TEST_F(ArenaGame, LockingAPlanetFliesTheShipThereAndIntoOrbit) {
    const Position earth{5000.0f, 4000.0f};
    start_arena({}, {sp::Planet{10, earth, 0, sp::Faction::Team1, 5, "Earth"},
                     sp::Planet{11, {-20000.0f, -15000.0f}, 0, sp::Faction::Team2, 3, "Vega"}});
    play_until_game();
    world().resource_mut<client::resources::VisibleHudElements>()->teamlist = false;
    ASSERT_TRUE(
        find<model::universe::Planet>([](Entity, const model::universe::Planet& p) { return p.name == "Earth"; }));
    const Entity ship = own_ship();
    const Position start = position(ship);
    EXPECT_EQ(start, (Position{0.0f, -1500.0f}));  // at rest where the arena launches

    // L with the cursor over Earth on the minimap picture (256 px wide, world (0, 0) at its centre).
    const Vec2 cursor{1152.0f + earth.x * 256.0f / 100000.0f, 128.0f - earth.y * 256.0f / 100000.0f};
    engine::inject_cursor(world(), cursor);
    client.frames(1);
    keys({}, KeyCode::KeyL);
    const auto locked = world().resource<client::ecs::game::lock::LockTarget>().entity;
    ASSERT_TRUE(locked.has_value());
    ASSERT_NE(world().get<model::universe::Planet>(*locked), nullptr);
    EXPECT_EQ(world().get<model::universe::Planet>(*locked)->name, "Earth");

    // The autopilot flies there and ends the lock on arrival.
    ASSERT_TRUE(
        step_in_real_time_until([&] { return !world().resource<client::ecs::game::lock::LockTarget>().entity; }, 90s));
    const Position arrived = position(ship);
    EXPECT_LT(distance(arrived, earth), 900.0f);
    ASSERT_TRUE(step_until([&] { return server->wait_for(cp::ClientPackets(cp::Orbit{}).index(), 1, 0ms); }));

    // The server received the autopilot's speeds and courses, the first ones for the ship at rest heading 0,
    // and one Orbit last.
    const auto got = commands();
    ASSERT_GE(got.size(), 3u) << describe(got);
    const float h = client::ecs::game::control::heading_degrees({start.x, start.y}, {earth.x, earth.y});
    ASSERT_TRUE(std::holds_alternative<cp::SetSpeed>(got[0])) << describe(got);
    EXPECT_NEAR(std::get<cp::SetSpeed>(got[0]).speed, 9.0f * std::cos(h * kRad), 1e-3f);
    ASSERT_TRUE(std::holds_alternative<cp::SetDirection>(got[1])) << describe(got);
    EXPECT_NEAR(std::get<cp::SetDirection>(got[1]).direction, h, 1e-3f);
    EXPECT_TRUE(std::holds_alternative<cp::Orbit>(got.back())) << describe(got);
    // Then speeds only: up to full speed once lined up, then slowing down on the approach.
    std::vector<float> speeds;
    for (std::size_t i = 2; i + 1 < got.size(); ++i) {
        const auto* s = std::get_if<cp::SetSpeed>(&got[i]);
        ASSERT_NE(s, nullptr) << i << ": " << describe(got);
        speeds.push_back(s->speed);
    }
    ASSERT_FALSE(speeds.empty());
    const auto peak = std::max_element(speeds.begin(), speeds.end());
    EXPECT_GT(*peak, 8.5f);
    EXPECT_TRUE(std::is_sorted(peak, speeds.end(), std::greater<float>()));
    EXPECT_LT(speeds.back(), 2.0f);
    EXPECT_LT(speeds.size(), 40u);  // changes of more than 0.5 only

    // The arena took the Orbit: the ship circles Earth at 800 at orbit speed, in the client's world too.
    ASSERT_TRUE(step_until([&] {
        const auto s = server_ship();
        return s.velocity == 2.0f && std::fabs(distance(s.position, earth) - 800.0f) < 5.0f;
    }));
    const Position first = server_ship().position;
    ASSERT_TRUE(step_until([&] { return distance(server_ship().position, first) > 700.0f; }));
    EXPECT_NEAR(distance(server_ship().position, earth), 800.0f, 5.0f);
    client.frames(10);
    EXPECT_NEAR(distance(position(ship), earth), 800.0f, 100.0f);
    EXPECT_EQ(commands().size(), got.size());  // nothing more was sent
}

TEST_F(ArenaGame, OrbitAtTheTeamsStarbaseSitsTheShipInItsSlotUntilASpeedUndocksIt) {
    // Team3's starbase 1000 below the launch point, facing east and turning slowly: the ship comes from its
    // left. A rival team's starbase is far off.
    start_arena({fakes::ArenaStarbase{sp::Faction::Team3, {0.0f, -2500.0f}, 90.0f, 1.0f},
                 fakes::ArenaStarbase{sp::Faction::Team2, {8000.0f, 8000.0f}, 0.0f, 0.0f}},
                {sp::Planet{10, {20000.0f, 15000.0f}, 0, sp::Faction::Team1, 5, "Earth"}});
    play_until_game();
    const auto base = find<ShipType>([&](Entity e, const ShipType& t) {
        return t == ShipType::Starbase && *world().get<model::faction::Faction>(e) == model::faction::Faction::Team3;
    });
    ASSERT_TRUE(base);
    EXPECT_EQ(position(*base), (Position{0.0f, -2500.0f}));
    const Entity ship = own_ship();
    EXPECT_EQ(world().get<Docked>(ship), nullptr);

    keys({}, KeyCode::KeyO);
    ASSERT_TRUE(step_until([&] { return world().get<Docked>(ship) != nullptr; }));
    EXPECT_EQ(*world().get<Docked>(ship), (Docked{*base, DockPosition::Left}));
    EXPECT_TRUE(server_ship().shipstatus.contains(model::shipstatus::ShipStatusSet::DOCKED));
    ASSERT_NE(world().get<DockingBay>(*base), nullptr);
    EXPECT_EQ(world().get<DockingBay>(*base)->ships(), std::vector<Entity>{ship});

    // While docked, the client keeps the ship 600 out on the carrier's left, facing back along it, as the
    // carrier turns; the server reports the same place. The slot is placed on fixed steps, so it may trail a
    // carrier heading that arrived since the last one by a few server ticks (0.05 degrees each).
    const auto in_slot = [&](const std::string& when) {
        const Position c = position(*base);
        const float heading = world().get<Direction>(*base)->value;
        const float a = (heading + 270.0f) * kRad;
        const Position p = position(ship);
        EXPECT_NEAR(distance(p, c), 600.0f, 0.01f) << when;
        EXPECT_NEAR(p.x, c.x + 600.0f * std::sin(a), 3.0f) << when;
        EXPECT_NEAR(p.y, c.y + 600.0f * std::cos(a), 3.0f) << when;
        const float facing = std::fmod(heading + 180.0f, 360.0f);
        EXPECT_NEAR(std::fmod(world().get<Direction>(ship)->value - facing + 540.0f, 360.0f) - 180.0f, 0.0f, 0.3f)
            << when;
        const auto& drawn = world().get<engine::Transform>(ship)->translation;  // where its sprite is drawn
        EXPECT_EQ((Position{drawn.x, drawn.y}), p) << when;
        EXPECT_LT(distance(server_ship().position, p), 20.0f) << when;
        EXPECT_EQ(world().get<Velocity>(ship)->value, 0.0f) << when;
    };
    client.frames(2);
    in_slot("docked");
    const float heading_then = world().get<Direction>(*base)->value;
    ASSERT_TRUE(step_until([&] { return std::fabs(world().get<Direction>(*base)->value - heading_then) > 1.0f; }));
    client.frames(2);
    in_slot("after the carrier turned");
    EXPECT_NE(world().get<Docked>(ship), nullptr);

    // A speed undocks: the ship leaves its slot and the bay is empty.
    keys({}, KeyCode::Digit4);
    ASSERT_TRUE(step_until([&] { return world().get<Docked>(ship) == nullptr; }));
    ASSERT_TRUE(step_until([&] { return distance(position(ship), position(*base)) > 1500.0f; }));
    EXPECT_FALSE(server_ship().shipstatus.contains(model::shipstatus::ShipStatusSet::DOCKED));
    ASSERT_NE(world().get<DockingBay>(*base), nullptr);
    EXPECT_TRUE(world().get<DockingBay>(*base)->empty());

    const auto got = commands();
    EXPECT_EQ(got, (std::vector<cp::ClientPackets>{cp::Orbit{}, cp::SetSpeed{4.0f}})) << describe(got);
}

}  // namespace
