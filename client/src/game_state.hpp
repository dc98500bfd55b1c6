#pragma once
// The client's single state machine: screens and phases from loading to play.

#include <array>
#include <cstdint>
#include <engine/core/state.hpp>
#include <optional>
#include <string_view>

namespace client::game_state {

enum class GameState : std::uint8_t {
    LoadingPass1 = 0,
    LoadingPass2 = 1,
    PreAuthentication = 2,
    RegisterCredentials = 3,
    Register = 4,
    AwaitRegister = 5,
    SignInCredentials = 6,
    SignIn = 7,
    AwaitSignIn = 8,
    Settings = 9,
    ShowLobbies = 10,
    CreateLobby = 11,
    AwaitCreateLobby = 12,
    JoinLobbyPassword = 13,
    AwaitJoinLobby = 14,
    InLobby = 15,
    AwaitLeaveLobby = 16,
    AwaitStartLobby = 17,
    ConnectGameServer = 18,
    LoginGameServer = 19,
    FactionSelection = 20,
    FactionSelected = 21,
    AwaitJoin = 22,
    ShipSelection = 23,
    ShipSelected = 24,
    AwaitShip = 25,
    Game = 26,
};

// Number of states.
inline constexpr std::size_t GAME_STATE_COUNT = 27;

// The state's name as written in the enumeration ("LoadingPass1" ...); the debug and log form.
std::string_view name(GameState state);

// The state with this value, if there is one.
std::optional<GameState> from_u8(std::uint8_t value);

// The condition that the current GameState is `state`.
engine::Condition run_in_game_state(GameState state);

}  // namespace client::game_state

namespace client::ecs::lobby {

// True while the state lies from ShowLobbies to AwaitStartLobby, both included.
engine::Condition in_lobby_states();

}  // namespace client::ecs::lobby
