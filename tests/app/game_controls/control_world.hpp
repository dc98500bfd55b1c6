#pragma once
// A headless client in Game with an own user and an own ship at the origin, the cameras laid out,
// and every client message the features write recorded in order.

#include <engine/core/query.hpp>
#include <engine/core/system.hpp>
#include <engine/render/transform.hpp>
#include <engine/window/input.hpp>
#include <engine/window/window.hpp>
#include <model/combat.hpp>
#include <packets/client_packets.hpp>
#include <vector>

#include "../game_view/game_world.hpp"
#include "components.hpp"
#include "ecs/game/lock.hpp"
#include "resources.hpp"

namespace game_controls_test {

using namespace game_view_test;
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

struct ControlWorld : GameWorld {
    Entity own_user = Entity::null();
    Entity own_ship = Entity::null();

    explicit ControlWorld(std::uint16_t max_velocity = 9) {
        if (!app) return;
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
        enter(GameState::Game);  // again, now with the own user: the HUD is built
        own_ship = ship(70, own_user, Faction::Team1, Position{0, 0}, 0.0f, ShipType::Scout, true);
        world().insert(own_ship, client::components::MaxVelocity{max_velocity}, engine::Transform{},
                       model::combat::KillCount{0.0f}, model::Armies{0});
        frames(3);  // cameras computed, UI laid out
        sent().clear();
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
