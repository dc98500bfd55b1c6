#include "engine/window/input.hpp"

#include "engine/window/window.hpp"
#include "input_internal.hpp"

namespace engine {

std::optional<Vec2> Window::cursor_position() const {
    const auto p = physical_cursor_position();
    if (!p) return std::nullopt;
    return *p / scale_factor();
}

std::optional<Vec2> Window::physical_cursor_position() const {
    if (!physical_cursor) return std::nullopt;
    const Vec2 p = *physical_cursor;
    if (p.x < 0.0f || p.y < 0.0f || p.x >= static_cast<float>(physical_width()) ||
        p.y >= static_cast<float>(physical_height()))
        return std::nullopt;
    return p;
}

bool keyboard_changed(const World& world) {
    const auto* k = world.get_resource<KeyboardChanged>();
    return k != nullptr && k->changed;
}

Condition keyboard_input_changed() {
    return Condition([](SystemContext& cx) { return keyboard_changed(cx.world()); }, "keyboard_input_changed");
}

Condition window_resized() {
    return Condition([](SystemContext& cx) { return !cx.read<WindowResized>().empty(); }, "window_resized");
}

namespace detail {

void fold_input(World& w) {
    auto cursors_mut = w.get_resource_mut<InputCursors>();
    if (!cursors_mut) return;
    InputCursors& cur = cursors_mut.bypass_change_detection();

    // Keyboard: the state counts as changed only in frames with key messages.
    if (auto keys = w.get_resource_mut<ButtonInput<KeyCode>>()) {
        keys.bypass_change_detection().clear();
        bool any = false;
        if (const auto* msgs = w.get_resource<Messages<KeyboardInput>>()) {
            for (const KeyboardInput& k : msgs->read(cur.keyboard)) {
                any = true;
                if (k.state == ButtonState::Pressed) {
                    if (!k.repeat) keys.bypass_change_detection().press(k.key_code);
                } else {
                    keys.bypass_change_detection().release(k.key_code);
                }
            }
        }
        if (any) keys.set_changed();
        if (auto ch = w.get_resource_mut<KeyboardChanged>()) {
            if (ch.read().changed != any) ch->changed = any;
        }
    }
    if (auto buttons = w.get_resource_mut<ButtonInput<MouseButton>>()) {
        buttons.bypass_change_detection().clear();
        bool any = false;
        if (const auto* msgs = w.get_resource<Messages<MouseButtonInput>>()) {
            for (const MouseButtonInput& b : msgs->read(cur.mouse)) {
                any = true;
                if (b.state == ButtonState::Pressed)
                    buttons.bypass_change_detection().press(b.button);
                else
                    buttons.bypass_change_detection().release(b.button);
            }
        }
        if (any) buttons.set_changed();
    }
    if (auto scroll = w.get_resource_mut<AccumulatedMouseScroll>()) {
        AccumulatedMouseScroll acc;
        if (const auto* msgs = w.get_resource<Messages<MouseWheel>>()) {
            for (const MouseWheel& m : msgs->read(cur.wheel)) {
                acc.unit = m.unit;
                acc.delta += Vec2{m.x, m.y};
            }
        }
        if (scroll.read().delta != acc.delta || scroll.read().unit != acc.unit) *scroll = acc;
    }
    if (const auto* msgs = w.get_resource<Messages<CursorMoved>>()) {
        for (const CursorMoved& m : msgs->read(cur.cursor)) {
            for (auto [e, win] : w.query<Entity, Mut<Window>>()) {
                if (!m.window.is_null() && m.window != e) continue;
                if (win.read().physical_cursor != m.physical_position) win->physical_cursor = m.physical_position;
            }
        }
    }
}

}  // namespace detail
}  // namespace engine
