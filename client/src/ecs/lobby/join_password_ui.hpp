#pragma once
// The join-password form of a locked lobby: a masked password and "Join".

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <string>

#include "ui/mod.hpp"

namespace client::ecs::lobby::join_password_ui {

// Root of the join-password form.
struct JoinPasswordUi {};
// The text inside the password field (one "*" per typed character).
struct PasswordText {};
// The lobby password typed so far; emptied when the form is built and when it is left.
struct JoinPassword {
    std::string value;
};

// Most characters of a lobby password.
inline constexpr std::size_t MAX_JOIN_PASSWORD_CHARS = 30;

// Entering JoinLobbyPassword: empties JoinPassword and builds the form.
void spawn_ui(engine::SystemContext& cx);
// Leaving JoinLobbyPassword: removes FocusElement, empties JoinPassword and despawns the single
// JoinPasswordUi root.
void despawn_ui(engine::SystemContext& cx);

// Key events on the password field: printable characters up to 30, and Backspace.
void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// "Join": click sound; the join request for the chosen lobby (without a password when none was
// typed) and AwaitJoinLobby, or ShowLobbies when no lobby is chosen.
void join_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void join_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);

}  // namespace client::ecs::lobby::join_password_ui
