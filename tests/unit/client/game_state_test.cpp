// GameState values and their names.

#include "game_state.hpp"

#include <gtest/gtest.h>

namespace {

using client::game_state::GameState;

TEST(GameState, ValuesAndNames) {
    struct Case {
        GameState state;
        std::uint8_t value;
        const char* name;
    } cases[] = {
        {GameState::LoadingPass1, 0, "LoadingPass1"},
        {GameState::LoadingPass2, 1, "LoadingPass2"},
        {GameState::PreAuthentication, 2, "PreAuthentication"},
        {GameState::Settings, 9, "Settings"},
        {GameState::ShowLobbies, 10, "ShowLobbies"},
        {GameState::AwaitStartLobby, 17, "AwaitStartLobby"},
        {GameState::ConnectGameServer, 18, "ConnectGameServer"},
        {GameState::ShipSelection, 23, "ShipSelection"},
        {GameState::Game, 26, "Game"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint8_t>(c.state), c.value);
        EXPECT_EQ(client::game_state::name(c.state), c.name);
        EXPECT_EQ(client::game_state::from_u8(c.value), c.state);
    }
    EXPECT_EQ(client::game_state::from_u8(27), std::nullopt);
    EXPECT_EQ(client::game_state::from_u8(255), std::nullopt);
    for (std::uint8_t v = 0; v < 27; ++v) {
        EXPECT_FALSE(client::game_state::name(*client::game_state::from_u8(v)).empty());
    }
}

TEST(GameState, EveryStateIsNamedInOrder) {
    // The names are the log form of the states (for example "Game state timer, switching to ...").
    const char* const names[] = {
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
    static_assert(std::size(names) == client::game_state::GAME_STATE_COUNT);
    for (std::uint8_t v = 0; v < std::size(names); ++v) {
        EXPECT_EQ(client::game_state::name(*client::game_state::from_u8(v)), names[v]) << int(v);
    }
    EXPECT_EQ(GameState{}, GameState::LoadingPass1);
}

}  // namespace
