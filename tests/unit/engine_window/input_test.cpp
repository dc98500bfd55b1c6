// Input injection on the headless window backend.

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"
#include "support/headless_app.hpp"

namespace {

using namespace engine;

// Records, per frame, what an update-phase system saw.
struct Seen {
    std::vector<std::string> texts;
    bool a_just_pressed = false, a_pressed = false, a_just_released = false, changed = false;
    AccumulatedMouseScroll scroll;
    std::optional<Vec2> cursor;
    int resized = 0;
};

std::unique_ptr<App> app_with_probe() {
    auto app = test::make_app(800, 600);
    app->init_resource<Seen>();
    app->add_system(
        Phase::Update,
        [](SystemContext& cx) {
            Seen s;
            for (const KeyboardInput& k : cx.read<KeyboardInput>())
                if (k.text) s.texts.push_back(*k.text);
            const auto& keys = cx.resource<ButtonInput<KeyCode>>();
            s.a_just_pressed = keys.just_pressed(KeyCode::KeyA);
            s.a_pressed = keys.pressed(KeyCode::KeyA);
            s.a_just_released = keys.just_released(KeyCode::KeyA);
            s.changed = cx.resource_changed<ButtonInput<KeyCode>>() && keyboard_changed(cx.world());
            s.scroll = cx.resource<AccumulatedMouseScroll>();
            for (auto [e, w] : cx.query<Entity, const Window>(With<PrimaryWindow>{})) {
                (void)e;
                s.cursor = w.cursor_position();
            }
            s.resized = static_cast<int>(cx.read<WindowResized>().size());
            *cx.resource_mut<Seen>() = s;
        },
        "probe");
    return app;
}

TEST(Input, KeyPressCarriesTextAndAutoRepeatIsNoNewPress) {
    auto app = app_with_probe();
    World& w = app->world();
    app->update_secs(0.016);
    inject_key(w, KeyCode::KeyA, ButtonState::Pressed, "a");
    app->update_secs(0.016);
    {
        const Seen& s = w.resource<Seen>();
        EXPECT_TRUE(s.a_just_pressed);
        EXPECT_TRUE(s.changed);
        EXPECT_EQ(s.texts, std::vector<std::string>{"a"});
    }
    inject_key(w, KeyCode::KeyA, ButtonState::Pressed, "a", /*repeat=*/true);
    app->update_secs(0.016);
    {
        const Seen& s = w.resource<Seen>();
        EXPECT_FALSE(s.a_just_pressed) << "auto-repeat";
        EXPECT_TRUE(s.a_pressed);
    }
    app->update_secs(0.016);
    EXPECT_FALSE(w.resource<Seen>().changed) << "no key message, no change";
    inject_key(w, KeyCode::KeyA, ButtonState::Released);
    app->update_secs(0.016);
    EXPECT_TRUE(w.resource<Seen>().a_just_released);
    EXPECT_FALSE(w.resource<Seen>().a_pressed);
}

TEST(Input, ConditionsRunSystemsOnlyInFramesWithKeyOrResizeMessages) {
    auto app = test::make_app(800, 600);
    struct Runs {
        int keys = 0, resizes = 0;
    };
    app->init_resource<Runs>();
    app->add_system(
           Phase::Update, [](SystemContext& cx) { ++cx.resource_mut<Runs>()->keys; }, "on_keys")
        .run_if(keyboard_input_changed());
    app->add_system(
           Phase::Update, [](SystemContext& cx) { ++cx.resource_mut<Runs>()->resizes; }, "on_resize")
        .run_if(window_resized());
    World& w = app->world();
    app->update_secs(0.016);
    inject_key(w, KeyCode::KeyQ, ButtonState::Pressed);
    inject_resize(w, 640, 480);
    inject_resize(w, 700, 500);  // one burst, one run
    app->update_secs(0.016);
    app->update_secs(0.016);
    EXPECT_EQ(w.resource<Runs>().keys, 1);
    EXPECT_EQ(w.resource<Runs>().resizes, 1);
}

TEST(Input, ModifiersAreSeparateLeftAndRightKeys) {
    auto app = app_with_probe();
    World& w = app->world();
    inject_key(w, KeyCode::ShiftRight, ButtonState::Pressed);
    inject_key(w, KeyCode::Tab, ButtonState::Pressed);
    app->update_secs(0.016);
    const auto& keys = w.resource<ButtonInput<KeyCode>>();
    EXPECT_TRUE(keys.pressed(KeyCode::ShiftRight));
    EXPECT_FALSE(keys.pressed(KeyCode::ShiftLeft));
    EXPECT_TRUE(keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}));
    EXPECT_TRUE(keys.just_pressed(KeyCode::Tab));
}

TEST(Input, AKeyTappedTwiceInOneFrameIsListedOnceAsJustPressedAndReleased) {
    ButtonInput<KeyCode> keys;
    for (int i = 0; i < 2; ++i) {
        keys.press(KeyCode::KeyA);
        keys.release(KeyCode::KeyA);
    }
    keys.press(KeyCode::KeyA);
    EXPECT_EQ(keys.get_just_pressed(), std::vector<KeyCode>{KeyCode::KeyA});
    EXPECT_EQ(keys.get_just_released(), std::vector<KeyCode>{KeyCode::KeyA});
    EXPECT_EQ(keys.get_pressed(), std::vector<KeyCode>{KeyCode::KeyA});
}

TEST(Input, WheelAccumulatesPerFrameWithItsUnit) {
    struct Case {
        MouseScrollUnit unit;
        std::vector<float> ys;
        float total;
    };
    const Case cases[] = {{MouseScrollUnit::Line, {1, 2}, 3}, {MouseScrollUnit::Pixel, {-12.5f}, -12.5f}};
    for (const auto& c : cases) {
        auto app = app_with_probe();
        World& w = app->world();
        for (float y : c.ys) inject_wheel(w, c.unit, 0, y);
        app->update_secs(0.016);
        EXPECT_EQ(w.resource<Seen>().scroll.unit, c.unit);
        EXPECT_FLOAT_EQ(w.resource<Seen>().scroll.delta.y, c.total);
        app->update_secs(0.016);
        EXPECT_FLOAT_EQ(w.resource<Seen>().scroll.delta.y, 0.0f) << "reset the next frame";
    }
}

TEST(Input, CursorIsLogicalAndConvertsToWorldThroughACamera) {
    auto app = app_with_probe();
    World& w = app->world();
    for (auto [e, win] : w.query<Entity, Mut<Window>>()) {
        (void)e;
        win->resolution.scale_factor_override = 2.0f;
    }
    OrthographicProjection proj;
    proj.scaling_mode = ScalingMode::fixed(4000, 3000);
    const Entity cam = w.spawn(Camera{}, proj, Transform::from_xyz(100, 200, 0));
    inject_cursor(w, Vec2{600, 150});  // physical
    app->update_secs(0.016);
    const auto cursor = w.resource<Seen>().cursor;
    ASSERT_TRUE(cursor.has_value());
    EXPECT_EQ(*cursor, (Vec2{300, 75}));
    // Logical viewport 400 x 300 shows 4000 x 3000 units around (100, 200); y is up in the world.
    const auto converted = w.get<Camera>(cam)->viewport_to_world_2d(*w.get<GlobalTransform>(cam), *cursor);
    const Vec2* world = std::get_if<Vec2>(&converted);
    ASSERT_NE(world, nullptr);
    EXPECT_NEAR(world->x, 100 + 1000.0f, 1e-2f);
    EXPECT_NEAR(world->y, 200 + 750.0f, 1e-2f);
    for (const Vec2 outside : {Vec2{800, 10}, Vec2{10, -1}}) {  // x must stay below the physical width
        inject_cursor(w, outside);
        app->update_secs(0.016);
        EXPECT_FALSE(w.resource<Seen>().cursor.has_value());
    }
    inject_cursor(w, Vec2{799, 599});
    app->update_secs(0.016);
    EXPECT_TRUE(w.resource<Seen>().cursor.has_value());
    inject_cursor(w, std::nullopt);
    app->update_secs(0.016);
    EXPECT_FALSE(w.resource<Seen>().cursor.has_value());
}

TEST(Window, AChangedScaleFactorOverrideIsAnnouncedOnceWithTheNewLogicalSize) {
    auto app = app_with_probe();
    World& w = app->world();
    struct Step {
        std::optional<float> set;
        int messages;
        float width;
    };
    const Step steps[] = {
        {std::nullopt, 0, 0},  // unchanged: no message
        {2.0f, 1, 400.0f},     // 800 physical pixels at 2x
        {2.0f, 0, 0},          // set again to the same value: no message
        {std::nullopt, 1, 800.0f},
    };
    for (const Step& st : steps) {
        for (auto [e, win] : w.query<Entity, Mut<Window>>(With<PrimaryWindow>{})) {
            (void)e;
            if (win.read().resolution.scale_factor_override != st.set) win->resolution.scale_factor_override = st.set;
        }
        app->update_secs(0.016);
        EXPECT_EQ(w.resource<Seen>().resized, st.messages) << (st.set ? *st.set : 0.0f);
        if (st.messages == 0) continue;
        std::vector<WindowResized> got;
        for (const WindowResized& r : w.resource<Messages<WindowResized>>().all()) got.push_back(r);
        ASSERT_FALSE(got.empty());
        EXPECT_FLOAT_EQ(got.back().width, st.width);
    }
}

TEST(Window, ResizeWritesMessageAndCloseRequestEndsApp) {
    auto app = app_with_probe();
    World& w = app->world();
    inject_resize(w, 1024, 768);
    app->update_secs(0.016);
    EXPECT_EQ(w.resource<Seen>().resized, 1);
    for (auto [e, win] : w.query<Entity, const Window>()) {
        (void)e;
        EXPECT_EQ(win.physical_width(), 1024u);
    }
    EXPECT_FALSE(app->exit_requested().has_value());
    inject_close_request(w);
    app->update_secs(0.016);
    ASSERT_TRUE(app->exit_requested().has_value());
    EXPECT_TRUE(app->exit_requested()->is_success());
}

// A platform layer that cannot open its window.
struct FailingBackend final : WindowBackend {
    std::variant<std::shared_ptr<Surface>, std::string> open(App&, Entity) override { return "no display"; }
};

TEST(WindowSurface, TheRendererDrawsNothingOnTheHeadlessSurfaceOrWithoutOne) {
    struct Case {
        const char* name;
        std::shared_ptr<WindowBackend> backend;
        bool surface;
    };
    const Case cases[] = {{"headless", headless_window_backend(), true},
                          {"failing", std::make_shared<FailingBackend>(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        App app;
        WindowPlugin wp;
        wp.backend = c.backend;
        app.add_plugin(std::move(wp));
        app.add_plugin(RenderPlugin{});
        ASSERT_EQ(app.world().has_resource<WindowSurface>(), c.surface);
        if (c.surface) {
            EXPECT_FALSE(app.world().resource<WindowSurface>().surface->has_gl_context());
        }
        EXPECT_EQ(capture.contains(log::Level::Error, "Cannot open the window: no display"), !c.surface);
        const RenderState& render = app.world().resource<RenderState>();
        ASSERT_NE(render.backend, nullptr);
        EXPECT_FALSE(render.backend->draws());
        // The primary window and its input work either way.
        inject_resize(app.world(), 640, 480);
        app.update_secs(0.016);
        EXPECT_EQ(app.world().resource<Messages<WindowResized>>().all().size(), 1u);
    }
}

}  // namespace
