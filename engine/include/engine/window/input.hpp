#pragma once
// Keyboard and mouse input: raw input messages and the per-frame button state built from them.
//
// Platform events (or a test) write the messages; the input systems fold them into
// ButtonInput<KeyCode>, ButtonInput<MouseButton> and AccumulatedMouseScroll in the
// pre-update phase. An auto-repeated key press is not a new press.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/entity.hpp"
#include "engine/core/math.hpp"

namespace engine {

// Physical keys, named after the US layout; values are USB HID usage ids (SDL scancodes).
enum class KeyCode : std::uint16_t {
    Unidentified = 0,
    KeyA = 4,
    KeyB,
    KeyC,
    KeyD,
    KeyE,
    KeyF,
    KeyG,
    KeyH,
    KeyI,
    KeyJ,
    KeyK,
    KeyL,
    KeyM,
    KeyN,
    KeyO,
    KeyP,
    KeyQ,
    KeyR,
    KeyS,
    KeyT,
    KeyU,
    KeyV,
    KeyW,
    KeyX,
    KeyY,
    KeyZ,
    Digit1 = 30,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Digit0,
    Enter = 40,
    Escape,
    Backspace,
    Tab,
    Space,
    Minus,
    Equal,
    BracketLeft,
    BracketRight,
    Backslash,
    Semicolon = 51,
    Quote,
    Backquote,
    Comma,
    Period,
    Slash,
    CapsLock,
    F1 = 58,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    PrintScreen = 70,
    ScrollLock,
    Pause,
    Insert,
    Home,
    PageUp,
    Delete,
    End,
    PageDown,
    ArrowRight = 79,
    ArrowLeft,
    ArrowDown,
    ArrowUp,
    NumLock = 83,
    NumpadDivide,
    NumpadMultiply,
    NumpadSubtract,
    NumpadAdd,
    NumpadEnter,
    Numpad1 = 89,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    Numpad0,
    NumpadDecimal = 99,
    IntlBackslash = 100,
    ContextMenu = 101,
    ControlLeft = 224,
    ShiftLeft,
    AltLeft,
    SuperLeft,
    ControlRight,
    ShiftRight,
    AltRight,
    SuperRight,
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Other };
enum class ButtonState : std::uint8_t { Pressed, Released };
enum class MouseScrollUnit : std::uint8_t { Line, Pixel };

// Pressed / just-pressed / just-released state of a set of buttons.
template <typename T>
class ButtonInput {
public:
    // Marks `b` down; it is just-pressed only if it was up (listed once however often it goes down).
    void press(T b) {
        if (!contains(pressed_, b)) {
            pressed_.push_back(b);
            if (!contains(just_pressed_, b)) just_pressed_.push_back(b);
        }
    }
    // Marks `b` up; it is just-released only if it was down (listed once).
    void release(T b) {
        if (auto it = std::find(pressed_.begin(), pressed_.end(), b); it != pressed_.end()) {
            pressed_.erase(it);
            if (!contains(just_released_, b)) just_released_.push_back(b);
        }
    }
    void release_all() {
        for (T b : std::vector<T>(pressed_)) release(b);
    }
    bool pressed(T b) const { return contains(pressed_, b); }
    bool any_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return pressed(b); });
    }
    bool just_pressed(T b) const { return contains(just_pressed_, b); }
    bool any_just_pressed(std::initializer_list<T> bs) const {
        return std::any_of(bs.begin(), bs.end(), [&](T b) { return just_pressed(b); });
    }
    bool just_released(T b) const { return contains(just_released_, b); }
    // Buttons down, in the order they went down.
    const std::vector<T>& get_pressed() const { return pressed_; }
    const std::vector<T>& get_just_pressed() const { return just_pressed_; }
    const std::vector<T>& get_just_released() const { return just_released_; }
    // Forgets the just-pressed/just-released marks (start of a frame).
    void clear() {
        just_pressed_.clear();
        just_released_.clear();
    }
    // Forgets everything.
    void reset_all() {
        pressed_.clear();
        clear();
    }

private:
    static bool contains(const std::vector<T>& v, T b) { return std::find(v.begin(), v.end(), b) != v.end(); }
    std::vector<T> pressed_, just_pressed_, just_released_;
};

// A raw key message. `text` is what the press produced with the current layout (paired with
// the press by the platform layer), absent for releases and keys without text.
struct KeyboardInput {
    KeyCode key_code = KeyCode::Unidentified;
    ButtonState state = ButtonState::Pressed;
    bool repeat = false;
    std::optional<std::string> text{};
    Entity window = Entity::null();
};

struct MouseButtonInput {
    MouseButton button = MouseButton::Left;
    ButtonState state = ButtonState::Pressed;
    Entity window = Entity::null();
};

// Wheel movement: +y away from the user.
struct MouseWheel {
    MouseScrollUnit unit = MouseScrollUnit::Line;
    float x = 0.0f, y = 0.0f;
    Entity window = Entity::null();
};

// The cursor moved to a physical position inside the window, or left it (none).
struct CursorMoved {
    std::optional<Vec2> physical_position{};
    Entity window = Entity::null();
};

// Wheel movement summed over this frame's messages; the unit is that of the last message.
struct AccumulatedMouseScroll {
    MouseScrollUnit unit = MouseScrollUnit::Line;
    Vec2 delta{};
};

// Whether any keyboard message arrived this frame (the keyboard state changed).
struct KeyboardChanged {
    bool changed = false;
};

// Run condition: the keyboard state changed this frame.
class World;
bool keyboard_changed(const World& world);

}  // namespace engine
