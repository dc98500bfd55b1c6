#pragma once
// The window as a component of the primary-window entity, its messages, and the window plugin.
//
// Sizes are physical pixels; logical = physical / scale factor, where the scale factor is the
// override when set, else what the platform reports. The headless backend keeps the same
// entity and messages without a platform window; tests drive it with the inject_* helpers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/core/app.hpp"
#include "engine/core/math.hpp"
#include "engine/window/input.hpp"
#include "engine/window/surface.hpp"

namespace engine {

enum class WindowMode : std::uint8_t { Windowed, BorderlessFullscreen, Fullscreen };

struct WindowResolution {
    std::uint32_t physical_width = 1280, physical_height = 720;
    float platform_scale_factor = 1.0f;
    std::optional<float> scale_factor_override{};

    float scale_factor() const { return scale_factor_override.value_or(platform_scale_factor); }
    float width() const { return static_cast<float>(physical_width) / scale_factor(); }
    float height() const { return static_cast<float>(physical_height) / scale_factor(); }
};

struct Window {
    std::string title = "App";
    WindowResolution resolution{};
    WindowMode mode = WindowMode::Windowed;
    bool resizable = true;
    // Physical cursor position while the cursor is inside the window.
    std::optional<Vec2> physical_cursor{};

    std::uint32_t physical_width() const { return resolution.physical_width; }
    std::uint32_t physical_height() const { return resolution.physical_height; }
    float width() const { return resolution.width(); }
    float height() const { return resolution.height(); }
    float scale_factor() const { return resolution.scale_factor(); }
    // Logical cursor position (top-left origin), none outside the window.
    std::optional<Vec2> cursor_position() const;
    // Physical cursor position, present only while 0 <= x < physical width and 0 <= y < height.
    std::optional<Vec2> physical_cursor_position() const;
};

// Marker of the primary window entity.
struct PrimaryWindow {};

// A window's new logical size.
struct WindowResized {
    Entity window = Entity::null();
    float width = 0.0f, height = 0.0f;
};

// The user asked to close the window.
struct WindowCloseRequested {
    Entity window = Entity::null();
};

// The platform layer behind the primary window.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Opens the platform window of the primary-window entity `window` (settings from its Window
    // component) and adds the systems that keep the two in step, and a runner if it needs one;
    // returns the window's surface, or the reason it cannot open the window.
    virtual std::variant<std::shared_ptr<Surface>, std::string> open(App& app, Entity window) = 0;
};

// No platform window: the null surface, and input only from the inject_* helpers.
std::shared_ptr<WindowBackend> headless_window_backend();
// An SDL2 window with an OpenGL 3.3 core surface, its event pump, settings and the windowed runner.
std::shared_ptr<WindowBackend> sdl_window_backend();

// Adds the primary window, the window and input messages, the input resources and systems,
// and opens the platform window through the backend; its surface becomes the WindowSurface
// resource (when the window cannot open, the reason is logged and there is no WindowSurface).
struct WindowPlugin : Plugin {
    Window primary_window{};
    std::shared_ptr<WindowBackend> backend = headless_window_backend();
    bool exit_on_close = true;  // a close request ends the app with success
    void build(App& app) override;
};

// Run condition: a keyboard message arrived this frame (the keyboard state changed).
Condition keyboard_input_changed();
// Run condition: a window-resize message arrived since the condition last ran; one condition
// object evaluated once per frame marks the whole burst read.
Condition window_resized();

// Test helpers for the headless backend (they also work with SDL): each writes the same
// messages the platform layer writes.
void inject_key(World& world, KeyCode key, ButtonState state, std::optional<std::string> text = std::nullopt,
                bool repeat = false);
void inject_mouse_button(World& world, MouseButton button, ButtonState state);
void inject_wheel(World& world, MouseScrollUnit unit, float x, float y);
// Moves the cursor to a physical position (none: it leaves the window).
void inject_cursor(World& world, std::optional<Vec2> physical_position);
// Resizes the primary window to a physical size and writes WindowResized.
void inject_resize(World& world, std::uint32_t physical_width, std::uint32_t physical_height);
void inject_close_request(World& world);

}  // namespace engine
