// The controls end to end: a whole headless client on the road to the game against the fake game
// server over QUIC on loopback; what the server receives for the key table, the wheel, clicks and
// the refit buttons, in order and byte for byte as decoded.

#include <gtest/gtest.h>

#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/transform.hpp>
#include <engine/window/input.hpp>
#include <filesystem>

#include "ecs/game/camera.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/hud/refit.hpp"
#include "quic_game.hpp"

namespace {

using namespace std::chrono_literals;
using client::game_state::GameState;
using engine::KeyCode;
using engine::Vec2;
namespace cp = packets::client_packets;
namespace res = client::resources;
using model::moving::Position;

class ControlsOverQuic : public game_controls_test::QuicGame {
protected:
    void SetUp() override {
        QuicGame::SetUp();
        if (HasFatalFailure()) return;
        start_server();
    }
    // The world point under a cursor position and the heading to it from the own ship, as the zoom
    // view shows them now.
    std::pair<Position, float> aim(Vec2 cursor) {
        auto cam = world()
                       .query<const engine::Camera, const engine::GlobalTransform>(
                           engine::With<client::ecs::game::ZoomCameraComponent>{})
                       .single();
        auto ship = world().query<const engine::Transform>(engine::With<client::components::OwnShipEntity>{}).single();
        const auto w = client::ecs::game::control::viewport_to_world(std::get<0>(*cam), std::get<1>(*cam), cursor);
        const auto& t = std::get<0>(*ship).translation;
        return {Position{w->x, w->y}, client::ecs::game::control::heading_degrees({t.x, t.y}, *w)};
    }
};

TEST_F(ControlsOverQuic, TheServerReceivesExactlyWhatTheKeysWheelAndClicksAsk) {
    server->set_world(fakes::ScriptedWorld::demo());
    play_until_game();
    world().resource_mut<res::VisibleHudElements>()->teamlist = false;
    const Vec2 cursor{740, 260};
    engine::inject_cursor(world(), cursor);
    client.frames(2);
    const auto [point, heading] = aim(cursor);
    const std::uint16_t cap = std::get<0>(*world()
                                               .query<const client::components::MaxVelocity>(
                                                   engine::With<client::components::OwnShipEntity>{})
                                               .single())
                                  .value;

    using K = KeyCode;
    const K shift = K::ShiftLeft, ctrl = K::ControlLeft, alt = K::AltRight;
    struct Row {
        std::vector<K> held;
        K key;
        std::vector<cp::ClientPackets> sent;
    };
    const auto speed = [&](float s) { return cp::ClientPackets{cp::SetSpeed{std::min(s, static_cast<float>(cap))}}; };
    const std::vector<Row> rows = {
        {{}, K::Digit0, {speed(0)}},
        {{}, K::Digit3, {speed(3)}},
        {{}, K::Digit9, {speed(9)}},
        {{shift}, K::Digit1, {speed(10)}},
        {{shift}, K::Digit3, {speed(12)}},
        {{shift}, K::Digit5, {}},
        {{ctrl}, K::Digit2, {}},
        {{alt}, K::Digit2, {}},
        {{}, K::KeyB, {cp::CommandB{}}},
        {{}, K::KeyC, {cp::Cloak{}}},
        {{}, K::KeyD, {cp::CommandD{}}},
        {{shift}, K::KeyD, {cp::CommandShiftD{}}},
        {{ctrl}, K::KeyD, {}},
        {{ctrl, shift}, K::KeyD, {cp::CommandShiftD{}}},
        {{}, K::KeyF, {cp::FireTorpedo{heading}}},
        {{shift}, K::KeyF, {cp::FireAtPosition{point}}},
        {{}, K::KeyO, {cp::Orbit{}}},
        {{}, K::KeyP, {cp::SpatialForce{point, packets::SpatialForceKind::Pressure}}},
        {{}, K::KeyR, {cp::Repair{}}},
        {{}, K::KeyS, {cp::Shields{}}},
        {{}, K::KeyT, {cp::SpatialForce{point, packets::SpatialForceKind::Tractor}}},
        {{}, K::Space, {cp::Detonate{}}},
        {{}, K::ArrowDown, {cp::CommandArrowDown{}}},
        {{}, K::ArrowUp, {cp::CommandArrowUp{}}},
        {{alt}, K::KeyS, {}},
        {{}, K::Tab, {}},
    };
    std::vector<cp::ClientPackets> expected;
    for (const Row& row : rows) {
        keys(row.held, row.key);
        expected.insert(expected.end(), row.sent.begin(), row.sent.end());
    }
    // The wheel adds to the standing request (0 after the digit key).
    keys({}, K::Digit0);
    expected.push_back(speed(0));
    engine::inject_wheel(world(), engine::MouseScrollUnit::Line, 0.0f, -2.0f);
    client.frames(1);
    expected.push_back(speed(2));
    engine::inject_wheel(world(), engine::MouseScrollUnit::Pixel, 0.0f, -40.0f);
    client.frames(1);
    expected.push_back(speed(3));
    // Left click fires at the cursor; right click steers there.
    engine::inject_mouse_button(world(), engine::MouseButton::Left, engine::ButtonState::Pressed);
    client.frames(1);
    engine::inject_mouse_button(world(), engine::MouseButton::Left, engine::ButtonState::Released);
    engine::inject_mouse_button(world(), engine::MouseButton::Right, engine::ButtonState::Pressed);
    client.frames(1);
    engine::inject_mouse_button(world(), engine::MouseButton::Right, engine::ButtonState::Released);
    client.frames(1);
    expected.push_back(cp::FirePhaser{aim(cursor).first});
    expected.push_back(cp::SetDirection{aim(cursor).second});
    // The refit panel: shown with Shift+R, a click asks for a Starbase.
    keys({shift}, K::KeyR);
    client.frames(2);
    for (auto [e, b] : world().query<engine::Entity, const client::components::ShipSelectButton>(
             engine::With<client::ecs::game::hud::refit::HudRefit>{})) {
        if (b.ship_type != model::ship::ShipType::Starbase) continue;
        client.click(e);
    }
    expected.push_back(cp::Refit{model::ship::ShipType::Starbase});
    // The server answers with the new ship; keys act again once it is the one own ship in view.
    ASSERT_TRUE(step_until([&] {
        auto own = world()
                       .query<const model::ship::ShipType, const engine::Transform>(
                           engine::With<client::components::OwnShipEntity>{})
                       .single();
        return own && std::get<0>(*own) == model::ship::ShipType::Starbase;
    }));
    client.frames(2);
    keys({}, K::KeyO);  // the last one, so its arrival means everything before it arrived
    expected.push_back(cp::Orbit{});

    step_until([&] { return commands().size() >= expected.size(); });
    const auto got = commands();
    const auto indices = [](const std::vector<cp::ClientPackets>& v) {
        std::string out;
        for (const auto& p : v) out += std::to_string(p.index()) + " ";
        return out;
    };
    ASSERT_EQ(got.size(), expected.size()) << "got " << indices(got) << "\nwant " << indices(expected);
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == expected[i]) continue;
        // World points went through the camera: allow an ulp or two.
        ASSERT_EQ(got[i].index(), expected[i].index()) << i;
        const auto near = [](float a, float b) { return std::fabs(a - b) <= 1e-3f * std::max(1.0f, std::fabs(b)); };
        std::visit(
            [&](const auto& g) {
                using T = std::decay_t<decltype(g)>;
                const auto& e = std::get<T>(expected[i]);
                if constexpr (requires { g.position; }) {
                    EXPECT_TRUE(near(g.position.x, e.position.x) && near(g.position.y, e.position.y)) << i;
                } else if constexpr (requires { g.direction; }) {
                    EXPECT_TRUE(near(g.direction, e.direction)) << i;
                } else {
                    ADD_FAILURE() << "message " << i << " differs";
                }
            },
            got[i]);
    }
}

}  // namespace
