// Keyboard focus and key input: Tab order with wrap, focus borders, key delivery, default buttons,
// Ctrl+Q, Alt+Enter and click-to-focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <engine/audio/audio.hpp>
#include <engine/core/asset.hpp>
#include <engine/ui/node.hpp>

#include "assets/audio.hpp"
#include "assets/theme_assets.hpp"
#include "ecs/input.hpp"
#include "shell2_fixture.hpp"
#include "ui/mod.hpp"
#include "ui/mouse.hpp"

namespace {

using client::resources::FocusElement;
using client::ui::ActivateOnEnter;
using client::ui::FocusOrder;
using client::ui::KeyEvent;
using engine::ButtonState;
using engine::KeyCode;
using shell2_test::ShellApp;

struct Received {
    std::vector<KeyEvent> events;
};

struct FocusApp : ShellApp {
    FocusApp() {
        app.insert_resource(client::assets::audio::AudioAssets{});
        app.init_resource<Received>();
        app.add_plugin(client::ecs::input::InputPlugin);
        root = world().spawn(shell2_test::centred_row());
    }
    engine::Entity root;

    // A 100x40 widget under the root; focusable with an order, a button when `button`.
    engine::Entity widget(std::optional<std::uint8_t> order, bool button = false, bool border = true) {
        engine::ui::Node node;
        node.width = engine::ui::px(100);
        node.height = engine::ui::px(40);
        const auto e = world().spawn(node);
        world().set_parent(e, root);
        if (border)
            world().insert(e, engine::ui::BorderColor::all(
                                  engine::Color::srgb(0.1f * static_cast<float>(e.index() % 9), 0.3f, 0.7f)));
        if (order) world().insert(e, FocusOrder{*order});
        if (button) world().insert(e, engine::ui::Button{});
        engine::observe<KeyEvent>(world(), e, [](engine::On<KeyEvent>& on, engine::SystemContext& cx) {
            cx.resource_mut<Received>()->events.push_back(on.event());
        });
        return e;
    }
    void press(KeyCode key, std::optional<std::string> text = std::nullopt, bool repeat = false) {
        engine::inject_key(world(), key, ButtonState::Pressed, std::move(text), repeat);
        frame();
    }
    void release(KeyCode key) {
        engine::inject_key(world(), key, ButtonState::Released);
        frame();
    }
    void tap(KeyCode key) {
        press(key);
        release(key);
    }
    std::optional<engine::Entity> focused() {
        const auto* f = world().get_resource<FocusElement>();
        return f ? std::optional(f->entity) : std::nullopt;
    }
    engine::Color border(engine::Entity e) { return world().get<engine::ui::BorderColor>(e)->left; }
    std::size_t sounds() { return world().query<const engine::AudioPlayer>().count(); }
    std::vector<KeyEvent> take_events() { return std::exchange(world().resource_mut<Received>()->events, {}); }
};

TEST(Focus, TabAndShiftTabCycleByFocusOrderWithWrapAndSwapBorderColours) {
    FocusApp a;
    const auto w5 = a.widget(5), w1 = a.widget(1), back = a.widget(255), w3 = a.widget(3);
    a.widget(std::nullopt);  // not focusable: no order
    std::map<std::uint64_t, engine::Color> original;
    for (auto e : {w5, w1, back, w3}) original[e.to_bits()] = a.border(e);

    const engine::Color focus = a.theme.focus_color.to_color();
    auto expect_focus = [&](engine::Entity target, const char* step) {
        ASSERT_EQ(a.focused(), target) << step;
        for (auto e : {w5, w1, back, w3}) {
            if (e == target)
                EXPECT_EQ(a.border(e), focus) << step;
            else
                EXPECT_EQ(a.border(e), original[e.to_bits()]) << step;
        }
        EXPECT_EQ(a.world().resource<FocusElement>().border_color, original[target.to_bits()]) << step;
    };
    struct Step {
        bool backward;
        engine::Entity target;
        const char* name;
    } steps[] = {{false, w1, "tab from none"}, {false, w3, "tab"},       {false, w5, "tab"},
                 {false, back, "tab to last"}, {false, w1, "tab wraps"}, {true, back, "shift+tab wraps"},
                 {true, w5, "shift+tab"}};
    std::size_t moves = 0;
    for (const auto& s : steps) {
        if (s.backward) a.press(KeyCode::ShiftLeft);
        a.tap(KeyCode::Tab);
        if (s.backward) a.release(KeyCode::ShiftLeft);
        expect_focus(s.target, s.name);
        EXPECT_EQ(a.sounds(), ++moves) << "one click sound per move";
    }
}

TEST(Focus, ShiftTabWithoutFocusTakesTheLargestOrderAndADeadFocusRestartsTheCycle) {
    FocusApp a;
    const auto w1 = a.widget(1), w2 = a.widget(2), back = a.widget(255);
    a.press(KeyCode::ShiftRight);
    a.tap(KeyCode::Tab);
    a.release(KeyCode::ShiftRight);
    EXPECT_EQ(a.focused(), back);
    a.world().despawn(back);
    a.tap(KeyCode::Tab);
    EXPECT_EQ(a.focused(), w1);
    (void)w2;
}

TEST(Focus, KeysReachTheFocusedWidgetOnceWithTextAndModifiers) {
    FocusApp a;
    const auto field = a.widget(1);
    a.press(KeyCode::KeyA, "a");
    EXPECT_TRUE(a.take_events().empty()) << "nothing has focus yet";
    a.release(KeyCode::KeyA);
    a.tap(KeyCode::Tab);
    a.take_events();

    a.press(KeyCode::KeyB, "b");
    a.press(KeyCode::KeyB, "b", true);  // auto-repeat is not a new press
    auto events = a.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].entity, field);
    EXPECT_EQ(events[0].key, KeyCode::KeyB);
    EXPECT_EQ(events[0].text, std::optional<std::string>("b"));
    EXPECT_FALSE(events[0].shift || events[0].ctrl || events[0].alt);
    a.release(KeyCode::KeyB);

    // Ctrl+Shift+Q does not quit: it is delivered as Q with shift and ctrl.
    a.press(KeyCode::ControlLeft);
    a.press(KeyCode::ShiftLeft);
    a.take_events();
    a.press(KeyCode::KeyQ);
    events = a.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, KeyCode::KeyQ);
    EXPECT_TRUE(events[0].shift && events[0].ctrl);
    EXPECT_FALSE(events[0].alt);
    EXPECT_FALSE(a.app.exit_requested());
}

TEST(Focus, CtrlQExitsWithSuccess) {
    FocusApp a;
    a.press(KeyCode::ControlRight);
    a.press(KeyCode::KeyQ);
    ASSERT_TRUE(a.app.exit_requested());
    EXPECT_EQ(a.app.exit_requested()->code, 0);
}

TEST(Focus, EnterActivatesTheDefaultButtonUnlessAButtonHasFocus) {
    struct Case {
        const char* name;
        int focus;  // -1 none, 0 the edit field, 1 the other button
        KeyCode modifier;
        bool to_default, to_focused;
    } cases[] = {
        {"no focus", -1, KeyCode::Unidentified, true, false},
        {"edit field focused", 0, KeyCode::Unidentified, true, true},
        {"button focused", 1, KeyCode::Unidentified, false, true},
        {"shift held", -1, KeyCode::ShiftLeft, false, false},
        {"right alt held", -1, KeyCode::AltRight, false, false},
    };
    for (const auto& c : cases) {
        FocusApp a;
        const auto field = a.widget(1);
        const auto other = a.widget(2, true);
        const auto ok = a.widget(3, true);
        a.world().insert(ok, ActivateOnEnter{});
        if (c.focus >= 0) {
            a.tap(KeyCode::Tab);
            if (c.focus == 1) a.tap(KeyCode::Tab);
            ASSERT_EQ(a.focused(), c.focus == 0 ? field : other) << c.name;
        }
        if (c.modifier != KeyCode::Unidentified) a.press(c.modifier);
        a.take_events();
        a.press(KeyCode::Enter);
        bool to_default = false, to_focused = false;
        for (const auto& e : a.take_events()) {
            ASSERT_EQ(e.key, KeyCode::Enter) << c.name;
            if (e.entity == ok) {
                to_default = true;
                EXPECT_FALSE(e.text || e.alt || e.shift || e.ctrl) << c.name;
            }
            if (c.focus >= 0 && e.entity == (c.focus == 0 ? field : other)) to_focused = true;
        }
        EXPECT_EQ(to_default, c.to_default) << c.name;
        EXPECT_EQ(to_focused, c.to_focused) << c.name;
    }
}

TEST(Focus, AltEnterTogglesFullscreenAndIsDeliveredWithAlt) {
    FocusApp a;
    const auto field = a.widget(1);
    a.tap(KeyCode::Tab);
    auto window = [&] { return *a.world().query<const engine::Window>().single(); };
    EXPECT_EQ(std::get<0>(window()).mode, engine::WindowMode::Windowed);
    a.press(KeyCode::AltLeft);
    a.take_events();
    a.press(KeyCode::Enter);
    EXPECT_EQ(std::get<0>(window()).mode, engine::WindowMode::Fullscreen);
    EXPECT_FALSE(std::get<0>(window()).resizable);
    auto events = a.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].entity, field);
    EXPECT_TRUE(events[0].alt);
    a.release(KeyCode::Enter);
    a.press(KeyCode::Enter);
    EXPECT_EQ(std::get<0>(window()).mode, engine::WindowMode::Windowed);
    EXPECT_TRUE(std::get<0>(window()).resizable);
}

TEST(Focus, ClickFocusesFocusableWidgetsOnly) {
    FocusApp a;
    const auto first = a.widget(1), second = a.widget(2), plain = a.widget(std::nullopt);
    for (auto e : {first, second, plain})
        engine::observe<engine::ui::PointerClick>(a.world(), e, client::ui::mouse::acquire_focus_on_click);
    a.frame();  // layout
    const engine::Color first_border = a.border(first);
    auto click = [&](engine::Entity e) {
        const auto centre = a.world().get<engine::ui::ComputedNode>(e)->center();
        engine::inject_cursor(a.world(), centre);
        a.frame();
        engine::inject_mouse_button(a.world(), engine::MouseButton::Left, ButtonState::Pressed);
        a.frame();
        engine::inject_mouse_button(a.world(), engine::MouseButton::Left, ButtonState::Released);
        a.frame();
    };
    click(first);
    EXPECT_EQ(a.focused(), first);
    EXPECT_EQ(a.border(first), a.theme.focus_color.to_color());
    EXPECT_EQ(a.sounds(), 1u);
    click(first);  // already focused: nothing, no sound
    EXPECT_EQ(a.sounds(), 1u);
    click(second);
    EXPECT_EQ(a.focused(), second);
    EXPECT_EQ(a.border(first), first_border);
    EXPECT_EQ(a.sounds(), 2u);
    click(plain);  // not focusable: the old widget keeps FocusElement but shows its normal border
    EXPECT_EQ(a.focused(), second);
    EXPECT_NE(a.border(second), a.theme.focus_color.to_color());
    EXPECT_EQ(a.sounds(), 2u);
}

TEST(Focus, ASingleWidgetKeepsItsFocusAndItsSavedColour) {
    FocusApp a;
    const auto only = a.widget(7);
    const engine::Color original = a.border(only);
    for (std::size_t moves = 1; moves <= 3; ++moves) {
        if (moves == 2) a.press(KeyCode::ShiftLeft);
        a.tap(KeyCode::Tab);
        if (moves == 2) a.release(KeyCode::ShiftLeft);
        EXPECT_EQ(a.focused(), only) << moves;
        EXPECT_EQ(a.border(only), a.theme.focus_color.to_color()) << moves;
        EXPECT_EQ(a.world().resource<FocusElement>().border_color, original) << moves;
        EXPECT_EQ(a.sounds(), moves);
    }
}

TEST(Focus, TheLatestPressOfAKeyInAFrameGivesItsText) {
    FocusApp a;
    const auto field = a.widget(1);
    a.tap(KeyCode::Tab);
    a.take_events();
    engine::inject_key(a.world(), KeyCode::KeyA, ButtonState::Pressed, "a");
    engine::inject_key(a.world(), KeyCode::KeyA, ButtonState::Released);
    engine::inject_key(a.world(), KeyCode::KeyA, ButtonState::Pressed, "A");
    engine::inject_key(a.world(), KeyCode::KeyB, ButtonState::Pressed);
    a.frame();
    auto events = a.take_events();
    ASSERT_EQ(events.size(), 2u);
    std::map<KeyCode, std::optional<std::string>> texts;
    for (const auto& e : events) {
        EXPECT_EQ(e.entity, field);
        texts[e.key] = e.text;
    }
    EXPECT_EQ(texts.at(KeyCode::KeyA), std::optional<std::string>("A"));
    EXPECT_EQ(texts.at(KeyCode::KeyB), std::nullopt);
}

TEST(Focus, KeyInputWaitsForTheAudioAssetsWhileDefaultButtonsDoNot) {
    FocusApp a;
    a.world().remove_resource<client::assets::audio::AudioAssets>();
    const auto field = a.widget(1);
    const auto ok = a.widget(2, true);
    a.world().insert(ok, ActivateOnEnter{});
    a.tap(KeyCode::Tab);
    EXPECT_EQ(a.focused(), std::nullopt);
    a.press(KeyCode::ControlLeft);
    a.tap(KeyCode::KeyQ);
    a.release(KeyCode::ControlLeft);
    EXPECT_FALSE(a.app.exit_requested());
    a.take_events();
    a.tap(KeyCode::Enter);
    const auto events = a.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].entity, ok);
    (void)field;
}

TEST(Focus, KeysForADespawnedFocusedWidgetReachNobody) {
    FocusApp a;
    const auto field = a.widget(1);
    const auto ok = a.widget(2, true);
    a.world().insert(ok, ActivateOnEnter{});
    a.tap(KeyCode::Tab);
    ASSERT_EQ(a.focused(), field);
    a.world().despawn(field);
    a.take_events();
    a.tap(KeyCode::KeyA);
    EXPECT_TRUE(a.take_events().empty());
    // The dead widget is not a button, so Enter still reaches the default button.
    a.tap(KeyCode::Enter);
    const auto events = a.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].entity, ok);
}

TEST(FocusDeathTest, AClickWithoutTheThemeAssetStopsTheClient) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FocusApp a;
            const auto field = a.widget(1);
            engine::observe<engine::ui::PointerClick>(a.world(), field, client::ui::mouse::acquire_focus_on_click);
            auto& store = a.world().resource_mut<engine::Assets<client::assets::theme::Theme>>().get();
            store.remove(a.world().resource<client::assets::theme::ThemeAssets>().theme);
            engine::trigger(a.world(), field, engine::ui::PointerClick{});
        },
        testing::ExitedWithCode(101), "Missing default theme");
}

TEST(Focus, ModifiersDecideBetweenMovingQuittingAndDelivering) {
    enum class Outcome { Forward, Backward, Quit, Deliver };
    struct Case {
        const char* name;
        std::vector<KeyCode> held;
        KeyCode key;
        Outcome outcome;
    } cases[] = {
        {"Tab", {}, KeyCode::Tab, Outcome::Forward},
        {"Shift+Tab", {KeyCode::ShiftLeft}, KeyCode::Tab, Outcome::Backward},
        {"right Shift+Tab", {KeyCode::ShiftRight}, KeyCode::Tab, Outcome::Backward},
        {"Ctrl+Tab", {KeyCode::ControlLeft}, KeyCode::Tab, Outcome::Deliver},
        {"Alt+Tab", {KeyCode::AltRight}, KeyCode::Tab, Outcome::Deliver},
        {"Shift+Alt+Tab", {KeyCode::ShiftLeft, KeyCode::AltLeft}, KeyCode::Tab, Outcome::Deliver},
        {"Shift+Ctrl+Tab", {KeyCode::ShiftLeft, KeyCode::ControlRight}, KeyCode::Tab, Outcome::Deliver},
        {"Ctrl+Q", {KeyCode::ControlLeft}, KeyCode::KeyQ, Outcome::Quit},
        {"Ctrl+Alt+Q", {KeyCode::ControlLeft, KeyCode::AltLeft}, KeyCode::KeyQ, Outcome::Deliver},
        {"Q", {}, KeyCode::KeyQ, Outcome::Deliver},
        {"Alt+Q", {KeyCode::AltLeft}, KeyCode::KeyQ, Outcome::Deliver},
    };
    for (const auto& c : cases) {
        FocusApp a;
        const auto w1 = a.widget(1), w2 = a.widget(2), w3 = a.widget(3);
        a.tap(KeyCode::Tab);
        a.tap(KeyCode::Tab);
        ASSERT_EQ(a.focused(), w2) << c.name;
        for (KeyCode k : c.held) a.press(k);
        a.take_events();
        a.press(c.key);
        const auto events = a.take_events();
        EXPECT_EQ(a.app.exit_requested().has_value(), c.outcome == Outcome::Quit) << c.name;
        const engine::Entity expected = c.outcome == Outcome::Forward ? w3 : c.outcome == Outcome::Backward ? w1 : w2;
        EXPECT_EQ(a.focused(), expected) << c.name;
        if (c.outcome == Outcome::Deliver) {
            ASSERT_EQ(events.size(), 1u) << c.name;
            EXPECT_EQ(events[0].entity, w2) << c.name;
            EXPECT_EQ(events[0].key, c.key) << c.name;
            auto held = [&](KeyCode l, KeyCode r) {
                return std::find(c.held.begin(), c.held.end(), l) != c.held.end() ||
                       std::find(c.held.begin(), c.held.end(), r) != c.held.end();
            };
            EXPECT_EQ(events[0].shift, held(KeyCode::ShiftLeft, KeyCode::ShiftRight)) << c.name;
            EXPECT_EQ(events[0].ctrl, held(KeyCode::ControlLeft, KeyCode::ControlRight)) << c.name;
            EXPECT_EQ(events[0].alt, held(KeyCode::AltLeft, KeyCode::AltRight)) << c.name;
        } else {
            EXPECT_TRUE(events.empty()) << c.name;
        }
    }
}

}  // namespace
