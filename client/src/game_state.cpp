#include "game_state.hpp"

namespace client::game_state {

namespace {
constexpr std::array<std::string_view, GAME_STATE_COUNT> NAMES = {
    "LoadingPass1",      "LoadingPass2",     "PreAuthentication", "RegisterCredentials", "Register",
    "AwaitRegister",     "SignInCredentials", "SignIn",           "AwaitSignIn",         "Settings",
    "ShowLobbies",       "CreateLobby",      "AwaitCreateLobby",  "JoinLobbyPassword",   "AwaitJoinLobby",
    "InLobby",           "AwaitLeaveLobby",  "AwaitStartLobby",   "ConnectGameServer",   "LoginGameServer",
    "FactionSelection",  "FactionSelected",  "AwaitJoin",         "ShipSelection",       "ShipSelected",
    "AwaitShip",         "Game",
};
}  // namespace

std::string_view name(GameState state) {
  const auto index = static_cast<std::size_t>(state);
  return index < NAMES.size() ? NAMES[index] : std::string_view("GameState(?)");
}

std::optional<GameState> from_u8(std::uint8_t value) {
  if (value >= GAME_STATE_COUNT) return std::nullopt;
  return static_cast<GameState>(value);
}

}  // namespace client::game_state
