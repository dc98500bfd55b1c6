#include "game_state.hpp"

namespace client::game_state {

namespace {
constexpr std::array<std::string_view, GAME_STATE_COUNT> NAMES = {
    "LoadingPass1",
    "LoadingPass2",
    "PreAuthentication",
    "RegisterCredentials",
    "Register",
    "AwaitRegister",
    "SignInCredentials",
    "SignIn",
    "AwaitSignIn",
    "Settings",
    "ShowLobbies",
    "CreateLobby",
    "AwaitCreateLobby",
    "JoinLobbyPassword",
    "AwaitJoinLobby",
    "InLobby",
    "AwaitLeaveLobby",
    "AwaitStartLobby",
    "ConnectGameServer",
    "LoginGameServer",
    "FactionSelection",
    "FactionSelected",
    "AwaitJoin",
    "ShipSelection",
    "ShipSelected",
    "AwaitShip",
    "Game",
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

engine::Condition run_in_game_state(GameState state) {
    return engine::in_state(state);
}

}  // namespace client::game_state

namespace client::ecs::lobby {

engine::Condition in_lobby_states() {
    using client::game_state::GameState;
    return engine::Condition(
        [](engine::SystemContext& cx) {
            const auto* state = cx.get_resource<engine::State<GameState>>();
            if (state == nullptr) return false;
            const auto v = static_cast<std::uint8_t>(state->current);
            return v >= static_cast<std::uint8_t>(GameState::ShowLobbies) &&
                   v <= static_cast<std::uint8_t>(GameState::AwaitStartLobby);
        },
        "in_lobby_states");
}

}  // namespace client::ecs::lobby
