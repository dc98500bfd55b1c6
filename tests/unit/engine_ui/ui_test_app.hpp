/*
 * Input helpers inject one event and then run one frame, so a test can read the result of the
 * input as soon as the helper returns. App time moves by kFrame per frame, whatever the real clock
 * does. Spawning and parenting run no frame, so a test that adds nodes calls frame before it reads
 * their layout through computed.
 */
#pragma once
// A headless app with the window, render and UI plugins, and helpers to build and poke UI trees.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/app.hpp"
#include "engine/core/observer.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/text2d.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window.hpp"

namespace ui_test {

using namespace engine;
using namespace engine::ui;

inline constexpr double kFrame = 1.0 / 60.0;

struct TestApp {
    App app;

    explicit TestApp(std::uint32_t width = 1280, std::uint32_t height = 720, bool ui_plugin_first = false) {
        // UiPlugin is added exactly once, either here ahead of the window and render plugins or
        // after them below, so tests can run under both orders.
        if (ui_plugin_first) app.add_plugin(UiPlugin{});
        WindowPlugin wp;
        wp.primary_window.resolution.physical_width = width;
        wp.primary_window.resolution.physical_height = height;
        // With the scale fixed at 1, sizes given in px and the physical points given to move_to
        // use the same unit.
        wp.primary_window.resolution.scale_factor_override = 1.0f;
        app.add_plugin(std::move(wp));
        app.add_plugin(RenderPlugin{});
        if (!ui_plugin_first) app.add_plugin(UiPlugin{});
    }

    World& world() { return app.world(); }
    void frame() { app.update_secs(kFrame); }

    // Loads the test font as the default font; false if it cannot be read.
    bool load_default_font() {
        // A missing file throws nothing here: the stream just yields no bytes, and
        // Font::from_bytes then decides the outcome.
        std::ifstream in(KELVA_TEST_FONT, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto made = Font::from_bytes(std::move(bytes));
        auto* font = std::get_if<Font>(&made);
        if (!font) return false;
        auto handle = world().resource_mut<Assets<Font>>()->add(std::move(*font));
        world().insert_resource(DefaultFont{handle});
        return true;
    }

    Entity spawn(Node node, Entity parent = Entity::null()) {
        Entity e = world().spawn(std::move(node));
        if (!parent.is_null()) world().set_parent(e, parent);
        return e;
    }

    // The pointer from get is dereferenced unchecked, so e must carry a ComputedNode.
    const ComputedNode& computed(Entity e) { return *world().get<ComputedNode>(e); }

    // Moves the cursor to a physical point and runs a frame.
    void move_to(Vec2 p) {
        inject_cursor(world(), p);
        frame();
    }
    void press(MouseButton b = MouseButton::Left) {
        inject_mouse_button(world(), b, ButtonState::Pressed);
        frame();
    }
    void release(MouseButton b = MouseButton::Left) {
        inject_mouse_button(world(), b, ButtonState::Released);
        frame();
    }
    // Takes three frames, 3/60 = 0.05 s of app time, so hover, press and release are handled in
    // separate frames.
    void click_at(Vec2 p, MouseButton b = MouseButton::Left) {
        move_to(p);
        press(b);
        release(b);
    }
};

inline Node sized(float w, float h) {
    Node n;
    n.width = px(w);
    n.height = px(h);
    return n;
}

inline Node centred_layout() {
    Node n;
    n.width = percent(100);
    n.height = percent(100);
    n.justify_content = JustifyContent::Center;
    n.align_items = AlignItems::Center;
    return n;
}

}  // namespace ui_test
