#pragma once
// Global keys: Tab and Shift+Tab move the keyboard focus, Ctrl+Q quits, Enter activates the
// default button, Alt+Enter toggles fullscreen; other keys go to the focused widget as KeyEvent.
// Key input is never logged (it may be a password).

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <engine/render/color.hpp>

namespace client::ecs::input {

// Update phase, when the keyboard changed and AudioAssets exists.
void handle_keyinput(engine::SystemContext& cx);
// Update phase, when the keyboard changed.
void handle_default_buttons(engine::SystemContext& cx);
// Update phase, every frame.
void handle_windowmode(engine::SystemContext& cx);

void InputPlugin(engine::App& app);

}  // namespace client::ecs::input
