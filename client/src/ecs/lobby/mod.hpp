#pragma once
// The client's picture of the lobby service between sign-in and the game: the lobby list, the own lobby and
// its game server; list refresh every 5 s, own-lobby poll every 2 s, 30 s waiting states, the hand-over to the
// game-server connection.

#include <engine/core/app.hpp>
#include <engine/core/system.hpp>
#include <engine/core/timer.hpp>

namespace client::ecs::lobby {

inline constexpr float LOBBY_UPDATE_SECS = 5.0f;
inline constexpr float IN_LOBBY_POLL_SECS = 2.0f;

// The lobby-list refresh.
struct LobbyUpdateTimer {
    engine::Timer timer = engine::Timer::from_seconds(LOBBY_UPDATE_SECS, engine::TimerMode::Repeating);
};

// The own-lobby poll.
struct InLobbyPollTimer {
    engine::Timer timer = engine::Timer::from_seconds(IN_LOBBY_POLL_SECS, engine::TimerMode::Repeating);
};

// Whether "Connection error" was already shown for the failing lobby list; cleared by a list answer.
struct LobbyListErrorShown {
    bool shown = false;
    bool operator==(const LobbyListErrorShown&) const = default;
};

// Creates the lobby resources and registers the lobby systems. The screens add their own systems.
void LobbyPlugin(engine::App& app);

// Entering ShowLobbies: the list at once.
void refresh_lobbies(engine::SystemContext& cx);
// ShowLobbies, every frame: the list every 5 s.
void request_lobbies(engine::SystemContext& cx);
// Entering ShowLobbies, first: leaves a lobby that was handed to a game server.
void leave_started_lobby(engine::SystemContext& cx);
// Entering ShowLobbies, after leave_started_lobby: back to the default context.
void reset_lobby_context(engine::SystemContext& cx);
// Entering InLobby, first: restarts the poll timer.
void enter_in_lobby(engine::SystemContext& cx);
// InLobby, every frame: the poll every 2 s unless an answer to another request is awaited.
void poll_current_lobby(engine::SystemContext& cx);
// InLobby, every frame: hands a named game server to the connection.
void connect_when_game_server_ready(engine::SystemContext& cx);
// The four waiting states, every frame: the 30 s time-out.
void await_lobby_request(engine::SystemContext& cx);
// InLobby, every frame: the 30 s time-out of a settings request, after which polling resumes.
void await_settings_request(engine::SystemContext& cx);

}  // namespace client::ecs::lobby
