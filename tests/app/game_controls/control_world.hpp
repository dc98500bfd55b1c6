#pragma once
// A headless client in Game with an own user and an own ship at the origin, the cameras laid out,
// and every client message the features write recorded in order.

#include <cmath>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/core/system.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/input.hpp>
#include <engine/window/window.hpp>
#include <model/combat.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <model/shipstatus.hpp>
#include <model/universe.hpp>
#include <model/user.hpp>
#include <packets/client_packets.hpp>
#include <string>
#include <vector>

#include "components.hpp"
#include "ecs/game/lock.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"

namespace game_controls_test {

using client::game_state::GameState;
using engine::Entity;
using model::faction::Faction;
using model::moving::Direction;
using model::moving::Position;
using model::ship::ShipType;
using model::shipstatus::ShipStatusSet;
namespace cp = packets::client_packets;
using engine::KeyCode;
using engine::Vec2;

// Every ClientPackets message written, in order.
struct Sent {
    std::vector<cp::ClientPackets> packets;
};

// Where the own ship is held after the local movement rule of each fixed step.
struct Pinned {
    std::optional<Position> at;
};

struct ControlWorld : client_test::HeadlessClient {
    Entity own_user = Entity::null();
    Entity own_ship = Entity::null();

    // Starts the client on the asset folder, enters Game with the own user (so the HUD is built) and
    // adds the own ship as the reconciler does.
    // With `window`, the client draws into a real (SDL) window.
    explicit ControlWorld(std::uint16_t max_velocity = 9, bool window = false) {
        ::setenv("KELVA_ASSETS_PATH", KELVA_ASSET_ROOT, 1);
        if (window) {
            client::Backends backends;
            backends.window = engine::sdl_window_backend();
            backends.audio = engine::AudioPlugin::Device::Null;
            auto built = client::build_app(std::nullopt, backends);
            if (auto* made = std::get_if<std::unique_ptr<engine::App>>(&built)) app = std::move(*made);
        }
        if ((!app && !start()) || !run_until_state(GameState::PreAuthentication)) {
            app.reset();
            return;
        }
        app->insert_resource(Sent{});
        app->add_system(engine::Phase::Last, [](engine::SystemContext& cx) {
            for (const auto& m : cx.read<cp::ClientPackets>()) cx.resource_mut<Sent>()->packets.push_back(m.get());
        });
        app->insert_resource(Pinned{});
        // Registered after the movement rule, so it runs after it in the fixed step.
        app->add_system(engine::Phase::FixedUpdate, [](engine::SystemContext& cx) {
            const auto at = cx.resource<Pinned>().at;
            if (!at) return;
            for (auto [p] : cx.query<engine::Mut<Position>>(engine::With<client::components::OwnShipEntity>{}))
                *p = *at;
        });
        own_user = user(7, Faction::Team1, "ann");
        world().insert(own_user, client::components::OwnUserEntity{}, model::combat::TotalKillCount{0},
                       model::combat::TotalLossCount{0});
        enter(GameState::Game);
        own_ship =
            world().spawn(engine::Name{"Ship 70"}, client::components::GameElement{}, model::NetworkEntityId{70},
                          model::Link{own_user}, Faction::Team1, ShipStatusSet{0}, ShipType::Scout, Position{0, 0},
                          Direction{0.0f}, model::moving::Velocity{0.0f}, client::components::OwnShipEntity{},
                          client::components::VelocityPercent{0}, client::components::MaxVelocity{max_velocity},
                          engine::Transform{}, model::combat::KillCount{0.0f}, model::Armies{0});
        frames(3);  // cameras computed, UI laid out
        sent().clear();
    }

    engine::World& world() { return app->world(); }
    void enter(GameState state) {
        engine::set_next_state(world(), state);
        frames(1);
    }
    Entity user(std::uint32_t id, Faction faction, std::string name) {
        return world().spawn(model::user::Username{std::move(name)}, model::NetworkEntityId{id}, faction);
    }
    Entity planet(std::uint32_t id, std::string name, std::uint8_t flags, Faction faction, Position at) {
        return world().spawn(engine::Name{"Planet " + name}, model::universe::Planet{name, flags}, faction, at,
                             model::Armies{3}, model::NetworkEntityId{id}, client::components::GameElement{});
    }

    std::vector<cp::ClientPackets>& sent() { return world().resource_mut<Sent>()->packets; }
    std::vector<cp::ClientPackets> take() { return std::exchange(sent(), {}); }

    // Holds `held`, presses `key` in one frame, then releases everything the next.
    void keys(std::initializer_list<KeyCode> held, KeyCode key) {
        for (KeyCode k : held) engine::inject_key(world(), k, engine::ButtonState::Pressed);
        engine::inject_key(world(), key, engine::ButtonState::Pressed);
        frames(1);
        engine::inject_key(world(), key, engine::ButtonState::Released);
        for (KeyCode k : held) engine::inject_key(world(), k, engine::ButtonState::Released);
        frames(1);
    }
    void wheel(engine::MouseScrollUnit unit, float dy) {
        engine::inject_wheel(world(), unit, 0.0f, dy);
        frames(1);
    }
    void cursor(std::optional<Vec2> physical) {
        engine::inject_cursor(world(), physical);
        frames(1);
    }
    void button(engine::MouseButton b) {
        engine::inject_mouse_button(world(), b, engine::ButtonState::Pressed);
        frames(1);
        engine::inject_mouse_button(world(), b, engine::ButtonState::Released);
        frames(1);
    }
    client::resources::VisibleHudElements& hud() {
        return world().resource_mut<client::resources::VisibleHudElements>().get();
    }
    std::optional<Entity> lock() { return world().resource<client::ecs::game::lock::LockTarget>().entity; }
    void set_lock(std::optional<Entity> e) { world().resource_mut<client::ecs::game::lock::LockTarget>()->entity = e; }
    // Places the own ship and keeps it there whatever its velocity.
    void set_ship(Position at, float heading, float velocity) {
        world().insert(own_ship, at, Direction{heading}, model::moving::Velocity{velocity});
        world().resource_mut<Pinned>()->at = at;
    }
};

// Equal alternatives with floats equal to a few ulps (world points go through matrix inverses).
inline bool near(float a, float b) {
    return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b));
}
inline bool same_packet(const cp::ClientPackets& a, const cp::ClientPackets& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<cp::SetSpeed>(&a)) return x->speed == std::get<cp::SetSpeed>(b).speed;
    if (const auto* x = std::get_if<cp::SetDirection>(&a))
        return near(x->direction, std::get<cp::SetDirection>(b).direction);
    if (const auto* x = std::get_if<cp::FireTorpedo>(&a))
        return near(x->direction, std::get<cp::FireTorpedo>(b).direction);
    const auto pos = [](const cp::ClientPackets& p) -> std::optional<Position> {
        if (const auto* v = std::get_if<cp::FirePhaser>(&p)) return v->position;
        if (const auto* v = std::get_if<cp::FireAtPosition>(&p)) return v->position;
        if (const auto* v = std::get_if<cp::SpatialForce>(&p)) return v->position;
        return std::nullopt;
    };
    if (auto pa = pos(a)) {
        auto pb = pos(b);
        if (const auto* x = std::get_if<cp::SpatialForce>(&a); x && x->kind != std::get<cp::SpatialForce>(b).kind)
            return false;
        return near(pa->x, pb->x) && near(pa->y, pb->y);
    }
    return a == b;
}
inline std::string describe(const std::vector<cp::ClientPackets>& packets) {
    std::string out;
    for (const auto& p : packets) {
        out += "#" + std::to_string(p.index());
        if (const auto* s = std::get_if<cp::SetSpeed>(&p)) out += "(" + std::to_string(s->speed) + ")";
        if (const auto* s = std::get_if<cp::SetDirection>(&p)) out += "(" + std::to_string(s->direction) + ")";
        out += " ";
    }
    return out;
}
inline bool same_packets(const std::vector<cp::ClientPackets>& a, const std::vector<cp::ClientPackets>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same_packet(a[i], b[i])) return false;
    return true;
}

}  // namespace game_controls_test
