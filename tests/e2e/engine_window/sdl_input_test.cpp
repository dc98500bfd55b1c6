// The SDL platform layer turns SDL events into the engine's input messages.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/sdl_window.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;

// Adds an offscreen SDL window of the given size to `app`.
void add_sdl_window(App& app, std::uint32_t width, std::uint32_t height, bool exit_on_close = true) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WindowPlugin wp;
    wp.backend = sdl_window_backend();
    wp.exit_on_close = exit_on_close;
    wp.primary_window.resolution.physical_width = width;
    wp.primary_window.resolution.physical_height = height;
    app.add_plugin(std::move(wp));
}

Uint32 window_id(const App& app) {
    return app.world().resource<PlatformWindow>().window->id();
}

void push_key(Uint32 window, Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
}

void push_window_event(Uint32 window, SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window;
    e.window.event = static_cast<Uint8>(event);
    SDL_PushEvent(&e);
}

struct Resizes {
    std::vector<WindowResized> seen;
};

void capture_resizes(App& app) {
    app.init_resource<Resizes>();
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            for (const WindowResized& r : cx.read<WindowResized>()) cx.resource_mut<Resizes>()->seen.push_back(r);
        },
        "capture_resizes");
}

struct Captured {
    std::vector<KeyboardInput> keys;
    std::vector<MouseWheel> wheels;
    int closes = 0;
};

TEST(SdlInput, KeyTextIsPairedWithItsPressAndEventsBecomeMessages) {
    App app;
    add_sdl_window(app, 64, 64, /*exit_on_close=*/false);
    app.init_resource<Captured>();
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            auto& c = cx.resource_mut<Captured>().get();
            for (const KeyboardInput& k : cx.read<KeyboardInput>()) c.keys.push_back(k);
            for (const MouseWheel& m : cx.read<MouseWheel>()) c.wheels.push_back(m);
            c.closes += static_cast<int>(cx.read<WindowCloseRequested>().size());
        },
        "capture");
    app.update_secs(0.016);
    ASSERT_TRUE(app.world().has_resource<PlatformWindow>());
    const Uint32 id = window_id(app);

    auto key = [&](Uint32 type, SDL_Scancode sc, Uint8 repeat) { push_key(id, type, sc, repeat); };
    auto text = [&](const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::strncpy(e.text.text, t, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    };
    key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, 0);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, 0);
    text("A");
    key(SDL_KEYDOWN, SDL_SCANCODE_A, 1);
    text("A");
    key(SDL_KEYUP, SDL_SCANCODE_A, 0);
    // An input-method commit longer than one text event comes in pieces after its key press.
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, 0);
    text("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA7\xE6\x9B\xB8\xE3\x81\x8F\xE3\x81\xA8\xE9\x95\xB7\xE3\x81\x84");
    text("\xE6\x96\x87");
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 2;
    wheel.wheel.preciseY = 2.0f;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&wheel);
    push_window_event(id, SDL_WINDOWEVENT_CLOSE);
    app.update_secs(0.016);

    const Captured& c = app.world().resource<Captured>();
    ASSERT_EQ(c.keys.size(), 5u);
    EXPECT_EQ(c.keys[0].key_code, KeyCode::ShiftLeft);
    EXPECT_FALSE(c.keys[0].text.has_value());
    EXPECT_EQ(c.keys[1].key_code, KeyCode::KeyA);
    EXPECT_EQ(c.keys[1].text, std::optional<std::string>("A"));
    EXPECT_FALSE(c.keys[1].repeat);
    EXPECT_TRUE(c.keys[2].repeat);
    EXPECT_EQ(c.keys[2].text, std::optional<std::string>("A"));
    EXPECT_EQ(c.keys[3].state, ButtonState::Released);
    EXPECT_FALSE(c.keys[3].text.has_value());
    EXPECT_EQ(c.keys[4].key_code, KeyCode::Enter);
    EXPECT_EQ(c.keys[4].text, std::optional<std::string>("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA7\xE6\x9B\xB8\xE3\x81"
                                                         "\x8F\xE3\x81\xA8\xE9\x95\xB7\xE3\x81\x84\xE6\x96\x87"));
    // Nothing of it went to the earlier presses.
    EXPECT_FALSE(c.keys[0].text.has_value());
    ASSERT_EQ(c.wheels.size(), 1u);
    EXPECT_EQ(c.wheels[0].unit, MouseScrollUnit::Line);
    EXPECT_FLOAT_EQ(c.wheels[0].y, 2.0f);
    EXPECT_EQ(c.closes, 1);
    // The press was folded into the key state; the repeat did not press again.
    const auto& keys = app.world().resource<ButtonInput<KeyCode>>();
    EXPECT_TRUE(keys.just_released(KeyCode::KeyA));
    EXPECT_TRUE(keys.pressed(KeyCode::ShiftLeft));
}

TEST(SdlInput, LosingTheFocusReleasesHeldKeysAlsoThosePressedJustBefore) {
    App app;
    add_sdl_window(app, 1280, 720);
    app.update_secs(0.016);
    ASSERT_TRUE(app.world().has_resource<PlatformWindow>());
    const Uint32 id = window_id(app);
    push_key(id, SDL_KEYDOWN, SDL_SCANCODE_W);  // held since an earlier frame
    app.update_secs(0.016);
    push_key(id, SDL_KEYDOWN, SDL_SCANCODE_SPACE);  // pressed in the same batch as the focus loss
    push_key(id, SDL_KEYDOWN, SDL_SCANCODE_A);
    push_key(id, SDL_KEYUP, SDL_SCANCODE_A);
    push_window_event(id, SDL_WINDOWEVENT_FOCUS_LOST);
    app.update_secs(0.016);
    const auto& keys = app.world().resource<ButtonInput<KeyCode>>();
    EXPECT_TRUE(keys.get_pressed().empty());
    EXPECT_TRUE(keys.just_released(KeyCode::KeyW));
    EXPECT_TRUE(keys.just_released(KeyCode::Space));
    EXPECT_TRUE(keys.just_released(KeyCode::KeyA));
}

TEST(SdlWindowSettings, AMinimisedWindowReportsZeroSizeAndDrawsNothingUntilRestored) {
    App app;
    add_sdl_window(app, 64, 48);
    app.add_plugin(RenderPlugin{});
    capture_resizes(app);
    app.world().spawn(Camera{}, Transform{});
    app.update_secs(0.016);
    app.update_secs(0.016);
    ASSERT_TRUE(app.world().has_resource<PlatformWindow>());
    EXPECT_EQ(app.world().resource<RenderState>().last_frame.passes.size(), 1u);
    EXPECT_TRUE(app.world().resource<Resizes>().seen.empty()) << "opening the window is no resize";
    const Uint32 id = window_id(app);
    auto push = [&](SDL_WindowEventID ev) { push_window_event(id, ev); };
    auto size = [&] {
        for (auto [e, win] : app.world().query<Entity, const Window>(With<PrimaryWindow>{})) {
            (void)e;
            return std::pair{win.physical_width(), win.physical_height()};
        }
        return std::pair{0u, 0u};
    };
    push(SDL_WINDOWEVENT_MINIMIZED);
    app.update_secs(0.016);
    EXPECT_EQ(size(), (std::pair{0u, 0u}));
    EXPECT_TRUE(app.world().resource<RenderState>().last_frame.passes.empty());
    auto& seen = app.world().resource_mut<Resizes>()->seen;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].width, 0.0f);
    seen.clear();
    push(SDL_WINDOWEVENT_RESTORED);
    app.update_secs(0.016);
    EXPECT_EQ(size(), (std::pair{64u, 48u}));
    EXPECT_EQ(app.world().resource<RenderState>().last_frame.passes.size(), 1u);
    const auto& back = app.world().resource<Resizes>().seen;
    ASSERT_EQ(back.size(), 1u);
    EXPECT_FLOAT_EQ(back[0].width, 64.0f);
    EXPECT_FLOAT_EQ(back[0].height, 48.0f);
    // Window managers differ in what they send on the way back; each sign of being shown restores.
    for (SDL_WindowEventID again :
         {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_MAXIMIZED}) {
        push(SDL_WINDOWEVENT_MINIMIZED);
        app.update_secs(0.016);
        EXPECT_EQ(size(), (std::pair{0u, 0u})) << again;
        push(again);
        app.update_secs(0.016);
        EXPECT_EQ(size(), (std::pair{64u, 48u})) << again;
    }
}

TEST(SdlWindowSettings, ASizeSetThroughTheComponentResizesAndIsAnnounced) {
    App app;
    add_sdl_window(app, 64, 48);
    capture_resizes(app);
    app.update_secs(0.016);
    ASSERT_TRUE(app.world().has_resource<PlatformWindow>());
    for (auto [e, win] : app.world().query<Entity, Mut<Window>>(With<PrimaryWindow>{})) {
        (void)e;
        win->resolution.physical_width = 100;
        win->resolution.physical_height = 80;
    }
    app.update_secs(0.016);  // applied at the end of this frame
    app.update_secs(0.016);  // seen by the update phase of the next
    std::uint32_t dw = 0, dh = 0;
    app.world().resource<PlatformWindow>().window->drawable_size(dw, dh);
    EXPECT_EQ(dw, 100u);
    EXPECT_EQ(dh, 80u);
    const auto& seen = app.world().resource<Resizes>().seen;
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back().width, 100.0f);
    EXPECT_FLOAT_EQ(seen.back().height, 80.0f);
}

}  // namespace
