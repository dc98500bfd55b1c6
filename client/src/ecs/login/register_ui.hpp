#pragma once
// The registration form: user name, masked password twice and "Register" (the default button).

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <string>

#include "ui/mod.hpp"

namespace client::ecs::login::register_ui {

// Root of the registration form.
struct RegisterUi {};
// The form's "Register" button.
struct RegisterButton {};
// The text inside the user-name field.
struct UserNameEdit {};
// The text inside the password field.
struct PasswordEdit {};
// The text inside the repeated-password field.
struct PasswordRepeat {};
// On a password text: the password as typed (the text shows only stars).
struct Secret {
    std::string value;
};

// Entering RegisterCredentials: builds the form with empty fields.
void spawn_ui(engine::SystemContext& cx);
// Leaving RegisterCredentials: removes FocusElement and despawns the single RegisterUi root.
void despawn_ui(engine::SystemContext& cx);

// Key events on the three fields.
void edit_username(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
void edit_password_repeat(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// Submit: with equal passwords copies name and password into LoginCredentials, click sound, next
// state Register; with different ones only logs "Passwords do not match".
void register_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void register_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);

}  // namespace client::ecs::login::register_ui
