#pragma once
// The create-lobby form: a lobby name and "Create".

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>

#include "ui/mod.hpp"

namespace client::ecs::lobby::create_ui {

// Root of the create-lobby form.
struct CreateLobbyUi {};
// The text inside the name field.
struct LobbyNameEdit {};

// Most characters of a lobby name.
inline constexpr std::size_t MAX_LOBBY_NAME_CHARS = 30;

// Entering CreateLobby: builds the form with an empty name.
void spawn_ui(engine::SystemContext& cx);
// Leaving CreateLobby: removes FocusElement and despawns the single CreateLobbyUi root.
void despawn_ui(engine::SystemContext& cx);

// Key events on the name field: letters, digits, space, '-' and '_' up to 30 characters, and
// Backspace; the name is mirrored into LobbyContext.
void edit_lobby_name(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// "Create": with a name that is not blank, click sound, the create request and AwaitCreateLobby.
void create_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void create_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);

}  // namespace client::ecs::lobby::create_ui
