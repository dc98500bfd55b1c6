#pragma once
// Keyboard focus and key input: Tab and Shift+Tab move the focus by FocusOrder, other keys go to the
// focused widget as KeyEvent, Enter activates the default buttons, Ctrl+Q quits, Alt+Enter toggles
// fullscreen, and a click focuses a focusable widget.
//
// Key input is never logged: it would record what is typed into password fields.

#include <cstdint>
#include <optional>
#include <string>

#include <engine/core/app.hpp>
#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <engine/window/input.hpp>

namespace client::ui {

// A widget's place in the tab order (lower first). A widget with this and a border colour is focusable.
struct FocusOrder {
  std::uint8_t value = 0;
  bool operator==(const FocusOrder&) const = default;
};

// Marker of a screen's default button(s), activated by Enter.
struct ActivateOnEnter {};

// A key press delivered to one widget.
struct KeyEvent {
  engine::Entity entity;                // the receiving widget
  engine::KeyCode key = engine::KeyCode::Unidentified;  // the physical key
  std::optional<std::string> text;      // what the press produced with the keyboard layout
  bool alt = false, shift = false, ctrl = false;
};

}  // namespace client::ui

namespace client::ui::mouse {

// Observer of clicks on a widget: gives it the keyboard focus when it is focusable (click sound,
// FocusElement with its border colour, border in focus_color), restoring the previous widget's border.
// Stops the client with "Missing default theme" when the theme asset is not loaded.
void acquire_focus_on_click(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);

}  // namespace client::ui::mouse

namespace client::ecs::input {

// Update phase, while AudioAssets exists, in frames in which the keyboard changed: Tab / Shift+Tab
// move the focus (with wrap), Ctrl+Q exits with success, every other just-pressed key is delivered to
// the focused widget as a KeyEvent.
void handle_keyinput(engine::SystemContext& cx);
// Update phase, in frames in which the keyboard changed: Enter (no Shift, Ctrl or Alt) while no
// button has the focus sends an Enter KeyEvent to every ActivateOnEnter widget.
void handle_default_buttons(engine::SystemContext& cx);
// Update phase, every frame: Alt+Enter (no Shift or Ctrl) switches the single window between
// windowed and exclusive fullscreen.
void handle_windowmode(engine::SystemContext& cx);

// Registers the three systems above.
class InputPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ecs::input
