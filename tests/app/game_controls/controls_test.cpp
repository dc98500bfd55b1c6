// The mouse and keyboard controls in a whole headless client: every key binding with and without
// modifiers, the wheel rules, minimap and zoom-view clicks at the picture's edges, and the HUD
// panels that keep clicks and the wheel from the game view.

#include <gtest/gtest.h>

#include <cmath>

#include "control_world.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/hud/refit.hpp"
#include "ecs/game/hud/teamlist.hpp"

namespace {

using namespace game_controls_test;
using client::ecs::game::control::heading_degrees;
using client::ecs::game::control::RequestedSpeed;
using engine::MouseButton;
using engine::MouseScrollUnit;
using P = cp::ClientPackets;

// 1280 x 720 window, ship (and zoom camera) at the origin: 23.4375 world units per pixel.
constexpr Vec2 kAim{740, 260};
constexpr Position kAimWorld{2343.75f, 2343.75f};
// The minimap picture spans x 1024 to 1280 and y 0 to 256 in cursor coordinates.
constexpr Vec2 kMinimapCentre{1152, 128};

RequestedSpeed requested(ControlWorld& g) {
    return g.world().resource<RequestedSpeed>();
}

TEST(Controls, EveryKeyBindingWithAndWithoutModifiers) {
    ControlWorld g(20);
    ASSERT_EQ(g.state(), GameState::Game);
    g.cursor(kAim);
    using K = KeyCode;
    const K shift = K::ShiftLeft, ctrl = K::ControlRight, alt = K::AltLeft;
    struct Row {
        std::vector<K> held;
        K key;
        std::vector<P> expected;
    };
    const Row rows[] = {
        {{}, K::Digit0, {cp::SetSpeed{0}}},
        {{}, K::Digit1, {cp::SetSpeed{1}}},
        {{}, K::Digit5, {cp::SetSpeed{5}}},
        {{}, K::Digit9, {cp::SetSpeed{9}}},
        {{shift}, K::Digit1, {cp::SetSpeed{10}}},
        {{K::ShiftRight}, K::Digit2, {cp::SetSpeed{11}}},
        {{shift}, K::Digit3, {cp::SetSpeed{12}}},
        {{shift}, K::Digit4, {}},
        {{shift}, K::Digit0, {}},
        {{ctrl}, K::Digit1, {}},
        {{alt}, K::Digit1, {}},
        {{shift, ctrl}, K::Digit1, {}},
        {{}, K::Numpad5, {}},
        {{}, K::KeyB, {cp::CommandB{}}},
        {{shift}, K::KeyB, {}},
        {{}, K::KeyC, {cp::Cloak{}}},
        {{alt}, K::KeyC, {}},
        {{}, K::KeyD, {cp::CommandD{}}},
        {{shift}, K::KeyD, {cp::CommandShiftD{}}},
        {{ctrl}, K::KeyD, {}},
        {{ctrl, shift}, K::KeyD, {cp::CommandShiftD{}}},
        {{alt, K::ShiftRight}, K::KeyD, {cp::CommandShiftD{}}},
        {{}, K::KeyF, {cp::FireTorpedo{45.0f}}},
        {{shift}, K::KeyF, {cp::FireAtPosition{kAimWorld}}},
        {{ctrl}, K::KeyF, {}},
        {{}, K::KeyO, {cp::Orbit{}}},
        {{shift}, K::KeyO, {}},
        {{}, K::KeyP, {cp::SpatialForce{kAimWorld, packets::SpatialForceKind::Pressure}}},
        {{shift}, K::KeyP, {}},
        {{}, K::KeyR, {cp::Repair{}}},
        {{ctrl}, K::KeyR, {}},
        {{}, K::KeyS, {cp::Shields{}}},
        {{ctrl}, K::KeyS, {}},
        {{}, K::KeyT, {cp::SpatialForce{kAimWorld, packets::SpatialForceKind::Tractor}}},
        {{shift}, K::KeyT, {}},
        {{}, K::Space, {cp::Detonate{}}},
        {{shift}, K::Space, {}},
        {{}, K::ArrowDown, {cp::CommandArrowDown{}}},
        {{alt}, K::ArrowDown, {}},
        {{}, K::ArrowUp, {cp::CommandArrowUp{}}},
        {{}, K::KeyQ, {}},
        {{}, K::KeyL, {}},  // not over the minimap: no lock, nothing sent
        {{shift}, K::Tab, {}},
    };
    for (const Row& row : rows) {
        g.keys(row.held, row.key);
        const auto got = g.take();
        EXPECT_TRUE(same_packets(got, row.expected)) << "key " << static_cast<int>(row.key) << " with "
                                                     << row.held.size() << " modifiers sent " << describe(got);
    }
    EXPECT_FALSE(g.lock().has_value());
}

TEST(Controls, PanelKeysSwitchTheHudWithoutSendingAnything) {
    ControlWorld g;
    auto& hud = g.hud();
    hud.teamlist = true;
    hud.messages = false;
    g.keys({}, KeyCode::Tab);
    EXPECT_FALSE(g.hud().teamlist);
    EXPECT_TRUE(g.hud().messages);
    g.keys({KeyCode::ShiftLeft}, KeyCode::KeyR);
    EXPECT_TRUE(g.hud().refit);
    g.keys({KeyCode::ShiftLeft, KeyCode::ControlLeft}, KeyCode::KeyR);
    EXPECT_TRUE(g.hud().refit);
    g.keys({KeyCode::ShiftRight}, KeyCode::KeyR);
    EXPECT_FALSE(g.hud().refit);
    EXPECT_TRUE(g.take().empty());
}

TEST(Controls, SpeedKeysAreCappedEndTheLockAndRecordTheRequest) {
    ControlWorld g(6);
    const Entity planet = g.planet(900, "Earth", 0, Faction::Team1, Position{0, 50000});
    g.set_lock(planet);
    g.frames(1);
    g.take();
    g.keys({}, KeyCode::Digit7);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{6}}));
    EXPECT_FALSE(g.lock().has_value());
    EXPECT_EQ(requested(g).ship, g.own_ship);
    EXPECT_EQ(requested(g).speed, 6.0f);
    g.keys({KeyCode::ShiftLeft}, KeyCode::Digit3);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{6}}));

    // Without MaxVelocity the table value goes out uncapped and no ship is recorded.
    g.world().remove<client::components::MaxVelocity>(g.own_ship);
    g.keys({KeyCode::ShiftLeft}, KeyCode::Digit3);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{12}}));
    EXPECT_FALSE(requested(g).ship.has_value());
}

TEST(Controls, AKeyThatAimsWithTheCursorOutsideSkipsOnlyItself) {
    ControlWorld g;
    g.cursor(std::nullopt);
    for (KeyCode aiming : {KeyCode::KeyF, KeyCode::KeyP, KeyCode::KeyT}) {
        engine::inject_key(g.world(), aiming, engine::ButtonState::Pressed);
        engine::inject_key(g.world(), KeyCode::KeyS, engine::ButtonState::Pressed);
        engine::inject_key(g.world(), KeyCode::KeyO, engine::ButtonState::Pressed);
        g.frames(1);
        for (KeyCode k : {aiming, KeyCode::KeyS, KeyCode::KeyO})
            engine::inject_key(g.world(), k, engine::ButtonState::Released);
        g.frames(1);
        const auto got = g.take();
        EXPECT_TRUE(same_packets(got, {cp::Shields{}, cp::Orbit{}})) << describe(got);
    }
}

TEST(Controls, TorpedoAtTheShipItselfSendsNothing) {
    ControlWorld g;
    g.cursor(Vec2{640, 360});  // the window centre: the ship's own position
    g.keys({}, KeyCode::KeyF);
    EXPECT_TRUE(g.take().empty());
    g.keys({KeyCode::ShiftLeft}, KeyCode::KeyF);
    EXPECT_TRUE(same_packets(g.take(), {cp::FireAtPosition{Position{0, 0}}}));
}

TEST(Controls, FocusedWidgetTakesKeysAndWheelButNotClicks) {
    ControlWorld g;
    g.hud().teamlist = false;
    g.frames(1);
    g.world().insert_resource(client::resources::FocusElement{g.own_user, engine::Color::none()});
    g.cursor(kAim);
    g.keys({}, KeyCode::KeyS);
    g.keys({}, KeyCode::Digit5);
    g.wheel(MouseScrollUnit::Line, -1.0f);
    EXPECT_TRUE(g.take().empty());
    g.button(MouseButton::Left);
    g.button(MouseButton::Right);
    EXPECT_TRUE(same_packets(g.take(), {cp::FirePhaser{kAimWorld}, cp::SetDirection{45.0f}}));
}

TEST(Controls, WheelStepsFollowTheStandingRequest) {
    ControlWorld g;
    g.hud().teamlist = false;
    g.frames(1);
    g.cursor(kAim);
    g.set_ship(Position{0, 0}, 0.0f, 5.4f);
    struct Step {
        MouseScrollUnit unit;
        float dy;
        std::optional<float> sent;
        float speed_after;
        float remainder_after;
    };
    const Step steps[] = {
        {MouseScrollUnit::Line, 1.0f, 4.0f, 4.0f, 0.0f},           // fresh request: from round(5.4) = 5
        {MouseScrollUnit::Line, -2.5f, 7.0f, 7.0f, 0.0f},          // up adds to the request: 4 + ceil(2.5)
        {MouseScrollUnit::Line, -5.0f, 9.0f, 9.0f, 0.0f},          // capped at MaxVelocity
        {MouseScrollUnit::Line, -1.0f, std::nullopt, 9.0f, 0.0f},  // already at the cap: nothing
        {MouseScrollUnit::Line, 1.0f, 4.0f, 4.0f, 0.0f},           // down from the lower of 9 and 5
        {MouseScrollUnit::Pixel, -25.0f, std::nullopt, 4.0f, 25.0f},
        {MouseScrollUnit::Pixel, -25.0f, 5.0f, 5.0f, 10.0f},
        {MouseScrollUnit::Pixel, 10.0f, std::nullopt, 5.0f, 0.0f},
        {MouseScrollUnit::Pixel, 100.0f, 3.0f, 3.0f, -20.0f},
        {MouseScrollUnit::Line, 20.0f, 0.0f, 0.0f, -20.0f},         // floored at 0
        {MouseScrollUnit::Line, 1.0f, std::nullopt, 0.0f, -20.0f},  // request 0, step down: nothing
    };
    int i = 0;
    for (const Step& s : steps) {
        g.wheel(s.unit, s.dy);
        const auto got = g.take();
        if (s.sent) {
            EXPECT_TRUE(same_packets(got, {cp::SetSpeed{*s.sent}})) << "step " << i << ": " << describe(got);
        } else {
            EXPECT_TRUE(got.empty()) << "step " << i << ": " << describe(got);
        }
        EXPECT_EQ(requested(g).ship, g.own_ship) << i;
        EXPECT_EQ(requested(g).speed, s.speed_after) << i;
        EXPECT_EQ(requested(g).scroll_remainder, s.remainder_after) << i;
        ++i;
    }
}

TEST(Controls, WheelAgainstASlowerShipAndAHigherCap) {
    for (const std::uint16_t cap : {9, 10}) {
        ControlWorld g(cap);
        g.hud().teamlist = false;
        g.frames(1);
        g.cursor(kAim);
        g.set_ship(Position{0, 0}, 0.0f, 3.0f);
        g.keys({}, KeyCode::Digit9);
        g.take();
        g.wheel(MouseScrollUnit::Line, -1.0f);
        if (cap == 10) {
            EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{10}}));
            g.wheel(MouseScrollUnit::Line, 1.0f);  // down from the lower of 10 and 3
            EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{2}}));
        } else {
            EXPECT_TRUE(g.take().empty());
            g.wheel(MouseScrollUnit::Line, 1.0f);
            EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{2}}));
        }
    }
}

TEST(Controls, WheelAmountsThatAreNotFiniteOrHugeAreSafe) {
    ControlWorld g;
    g.hud().teamlist = false;
    g.frames(1);
    g.cursor(kAim);
    g.set_ship(Position{0, 0}, 0.0f, 4.0f);
    g.wheel(MouseScrollUnit::Line, std::nanf(""));
    g.wheel(MouseScrollUnit::Pixel, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(g.take().empty());
    EXPECT_EQ(requested(g).scroll_remainder, 0.0f);
    g.wheel(MouseScrollUnit::Line, -1e30f);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{9}}));
    g.wheel(MouseScrollUnit::Line, 1e30f);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{0}}));
    // A velocity that is not a number makes no step.
    g.set_ship(Position{0, 0}, 0.0f, std::nanf(""));
    g.keys({}, KeyCode::Digit0);  // the request is for this ship; the wheel then needs v
    g.take();
    g.world().resource_mut<RequestedSpeed>()->ship.reset();
    g.wheel(MouseScrollUnit::Line, -1.0f);
    EXPECT_TRUE(g.take().empty());
}

TEST(Controls, WheelOverAVisiblePanelDoesNothingAndActsOnceItIsHidden) {
    ControlWorld g;
    g.set_ship(Position{0, 0}, 0.0f, 4.0f);
    namespace tl = client::ecs::game::hud::teamlist;
    auto panel =
        g.world().query<Entity>(engine::With<tl::HudTeamList>{}, engine::With<client::components::HudClickable>{});
    ASSERT_EQ(panel.count(), 1u);
    const Entity list = panel.entities().front();
    g.cursor(g.center(list));
    g.wheel(MouseScrollUnit::Line, -1.0f);
    EXPECT_TRUE(g.take().empty());
    g.keys({}, KeyCode::Tab);  // hides the team list (and shows/hides the message box)
    g.frames(1);
    g.wheel(MouseScrollUnit::Line, -1.0f);
    EXPECT_TRUE(same_packets(g.take(), {cp::SetSpeed{5}}));
}

TEST(Controls, LeftClickFiresAndLeavesTheLockRightClickSteersAndEndsIt) {
    ControlWorld g;
    g.hud().teamlist = false;
    const Entity planet = g.planet(900, "Earth", 0, Faction::Team1, Position{0, 50000});
    g.frames(1);
    g.cursor(kAim);
    g.set_lock(planet);
    g.frames(2);
    g.take();  // the autopilot's first speed and course
    g.button(MouseButton::Left);
    EXPECT_TRUE(same_packets(g.take(), {cp::FirePhaser{kAimWorld}}));
    EXPECT_EQ(g.lock(), planet);
    g.button(MouseButton::Middle);
    EXPECT_TRUE(g.take().empty());
    g.button(MouseButton::Right);
    auto got = g.take();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(same_packet(got.back(), cp::SetDirection{45.0f})) << describe(got);
    EXPECT_FALSE(g.lock().has_value());

    // Both buttons in one frame: only the phaser.
    engine::inject_mouse_button(g.world(), MouseButton::Left, engine::ButtonState::Pressed);
    engine::inject_mouse_button(g.world(), MouseButton::Right, engine::ButtonState::Pressed);
    g.frames(1);
    EXPECT_TRUE(same_packets(g.take(), {cp::FirePhaser{kAimWorld}}));
}

TEST(Controls, RightClicksOnTheMinimapAndItsEdges) {
    ControlWorld g;
    g.hud().teamlist = false;
    g.frames(1);
    struct Case {
        Vec2 cursor;
        Position ship;
        std::optional<float> heading;
    };
    const float outside_x = heading_degrees({0, 0}, {(1023.0f - 640.0f) * 23.4375f, (360.0f - 128.0f) * 23.4375f});
    const float below = heading_degrees({0, 0}, {(1152.0f - 640.0f) * 23.4375f, (360.0f - 257.0f) * 23.4375f});
    const Case cases[] = {
        {kMinimapCentre, Position{1000, 0}, 270.0f},     // toward the world origin
        {kMinimapCentre, Position{0, 0}, std::nullopt},  // on the ship: no course
        {Vec2{1024, 128}, Position{0, 0}, 270.0f},       // left edge: (-50000, 0)
        {Vec2{1023, 128}, Position{0, 0}, outside_x},    // just left of it: the zoom view
        {Vec2{1152, 0}, Position{0, 0}, 0.0f},           // top edge: (0, 50000)
        {Vec2{1152, 256}, Position{0, 0}, 180.0f},       // bottom edge: (0, -50000)
        {Vec2{1152, 257}, Position{0, 0}, below},        // just below it: the zoom view
        {Vec2{1279, 128}, Position{0, 0}, 90.0f},        // the last pixel inside the window
    };
    const Entity planet = g.planet(900, "Earth", 0, Faction::Team1, Position{0, 50000});
    for (const Case& c : cases) {
        g.set_ship(c.ship, 0.0f, 0.0f);
        g.frames(2);  // zoom camera follows the ship
        g.cursor(c.cursor);
        g.set_lock(planet);
        g.frames(1);
        g.take();
        g.set_lock(planet);
        g.button(MouseButton::Right);
        auto got = g.take();
        // The autopilot may have sent its first speed in the frame before the click.
        std::erase_if(got, [](const P& p) { return std::holds_alternative<cp::SetSpeed>(p); });
        if (c.heading) {
            ASSERT_EQ(got.size(), 1u) << c.cursor.x << "," << c.cursor.y << ": " << describe(got);
            ASSERT_TRUE(std::holds_alternative<cp::SetDirection>(got[0]));
            EXPECT_NEAR(std::get<cp::SetDirection>(got[0]).direction, *c.heading, 1e-3f)
                << c.cursor.x << "," << c.cursor.y;
        } else {
            EXPECT_TRUE(got.empty()) << describe(got);
        }
        EXPECT_FALSE(g.lock().has_value()) << c.cursor.x << "," << c.cursor.y;
    }
}

TEST(Controls, ClicksOverAVisiblePanelStayOffTheGameView) {
    ControlWorld g;
    namespace tl = client::ecs::game::hud::teamlist;
    const Entity list =
        g.world()
            .query<Entity>(engine::With<tl::HudTeamList>{}, engine::With<client::components::HudClickable>{})
            .entities()
            .front();
    const Vec2 on_list = g.center(list);
    g.cursor(on_list);
    g.button(MouseButton::Left);
    g.button(MouseButton::Right);
    EXPECT_TRUE(g.take().empty());
    g.keys({}, KeyCode::Tab);
    g.frames(1);
    g.cursor(on_list);
    g.button(MouseButton::Left);
    const auto got = g.take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<cp::FirePhaser>(got[0]));
}

TEST(Controls, RefitButtonsAskForAShipAndAHiddenPanelFiresInstead) {
    ControlWorld g;
    g.hud().teamlist = false;
    g.frames(2);
    namespace rf = client::ecs::game::hud::refit;
    std::vector<std::pair<Entity, ShipType>> buttons;
    for (auto [e, b] :
         g.world().query<Entity, const client::components::ShipSelectButton>(engine::With<rf::HudRefit>{}))
        buttons.emplace_back(e, b.ship_type);
    ASSERT_EQ(buttons.size(), 6u);
    const ShipType order[] = {ShipType::Scout,   ShipType::Destroyer,  ShipType::Cruiser,
                              ShipType::Assault, ShipType::Battleship, ShipType::Starbase};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(buttons[i].second, order[i]);

    // Hidden: the click reaches the game view.
    g.click(buttons[5].first);
    auto got = g.take();
    ASSERT_EQ(got.size(), 1u) << describe(got);
    EXPECT_TRUE(std::holds_alternative<cp::FirePhaser>(got[0]));

    g.keys({KeyCode::ShiftLeft}, KeyCode::KeyR);
    g.frames(1);
    for (const auto& [button, type] : buttons) {
        g.click(button);
        got = g.take();
        EXPECT_TRUE(same_packets(got, {cp::Refit{type}})) << describe(got);
    }
    EXPECT_EQ(g.state(), GameState::Game);
}

TEST(Controls, AStaleRequestIsForgottenWhenDockedDestroyedOrLocked) {
    ControlWorld g;
    using model::shipstatus::ShipStatusSet;
    for (std::uint16_t bits : {ShipStatusSet::DOCKED, ShipStatusSet::DESTROYED}) {
        g.keys({}, KeyCode::Digit4);
        EXPECT_EQ(requested(g).ship, g.own_ship);
        g.world().insert(g.own_ship, ShipStatusSet{bits});
        g.frames(1);
        EXPECT_FALSE(requested(g).ship.has_value());
        EXPECT_EQ(requested(g).speed, 4.0f);
        g.world().insert(g.own_ship, ShipStatusSet{0});
    }
    g.keys({}, KeyCode::Digit4);
    g.set_lock(g.planet(900, "Earth", 0, Faction::Team1, Position{0, 50000}));
    g.frames(1);
    EXPECT_FALSE(requested(g).ship.has_value());
}

TEST(Controls, HeadingConvention) {
    EXPECT_EQ(heading_degrees({0, 0}, {0, 10}), 0.0f);
    EXPECT_EQ(heading_degrees({0, 0}, {10, 0}), 90.0f);
    EXPECT_EQ(heading_degrees({0, 0}, {0, -10}), 180.0f);
    EXPECT_EQ(heading_degrees({0, 0}, {-10, 0}), 270.0f);
    EXPECT_TRUE(std::isnan(heading_degrees({3, 4}, {3, 4})));
}

}  // namespace
