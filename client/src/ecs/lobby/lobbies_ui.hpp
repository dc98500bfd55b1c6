#pragma once
// The lobby list: one clickable row per lobby, "New Lobby", the settings button and "Exit".

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <string>

#include "resources.hpp"
#include "ui/mod.hpp"
#include "uuid.hpp"

namespace client::ecs::lobby::lobbies_ui {

// Root of the lobby list screen.
struct LobbiesUi {};
// The node that holds the rows.
struct LobbyList {};
// A row button and the lobby it stands for.
struct LobbyRow {
    Uuid lobby_id;
};

// Entering ShowLobbies (before refresh_rows): builds the screen with an empty row container.
void spawn_ui(engine::SystemContext& cx);
// Entering ShowLobbies, and while Lobbies changed: rebuilds the rows from Lobbies, in list order.
void refresh_rows(engine::SystemContext& cx);
// Leaving ShowLobbies: removes FocusElement and despawns the single LobbiesUi root.
void despawn_ui(engine::SystemContext& cx);

// "New Lobby": next state CreateLobby (on a key event only for Enter); no sound.
void create_lobby_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void create_lobby_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// A row: click sound; a lobby with a password asks for it, one without is joined at once.
void lobby_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);

// "{name} ({n} players, open|locked[, active][, yours])".
std::string row_text(const resources::Lobby& lobby, const Uuid& own_user_id);

}  // namespace client::ecs::lobby::lobbies_ui
