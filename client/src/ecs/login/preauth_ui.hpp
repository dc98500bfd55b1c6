#pragma once
// The pre-login screen: "Sign in", "Register", the settings button and "Exit".

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>

#include "ui/mod.hpp"

namespace client::ecs::login::preauth_ui {

// Root of the pre-login screen.
struct PreLoginUi {};

// Entering PreAuthentication: builds the screen.
void spawn_ui(engine::SystemContext& cx);
// Leaving PreAuthentication: removes FocusElement and despawns the single PreLoginUi root.
void despawn_ui(engine::SystemContext& cx);

// "Sign in": click sound, next state SignInCredentials (on a key event only for Enter).
void signin_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void signin_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// "Register": click sound, next state RegisterCredentials (on a key event only for Enter).
void register_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void register_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);

}  // namespace client::ecs::login::preauth_ui
