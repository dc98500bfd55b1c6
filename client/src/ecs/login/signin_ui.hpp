#pragma once
// The sign-in form: user name, masked password and "Login" (the default button).

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <string>

#include "ui/mod.hpp"

namespace client::ecs::login::signin_ui {

// Root of the sign-in form.
struct SignInUi {};
// The "Login" button.
struct SignInButton {};
// The text inside the user-name field.
struct UserNameEdit {};
// The text inside the password field.
struct PasswordEdit {};
// On a password text: the password as typed (the text shows only stars).
struct Secret {
    std::string value;
};

// Entering SignInCredentials: builds the form with empty fields.
void spawn_ui(engine::SystemContext& cx);
// Leaving SignInCredentials: removes FocusElement and despawns the single SignInUi root.
void despawn_ui(engine::SystemContext& cx);

// Key events on the user-name and password fields.
void edit_username(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// Submit: copies name and password into LoginCredentials, click sound, next state SignIn.
void login_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void login_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);

}  // namespace client::ecs::login::signin_ui
