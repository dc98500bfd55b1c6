// The real client executable in a real X window, played through the fakes from sign-in to a lost ship and
// out again, through registration and a lobby of one's own, and the faults on the way: a wrong password, the service
// answering 500 or not at all, the game server gone in the middle of a game. At each step the test checks what the
// servers received and what the window shows; every fault ends on its fallback screen with the client still answering
// input and ending cleanly when its window is closed.

#include "road.hpp"

namespace road {
namespace {

using Bits = model::shipstatus::ShipStatusSet;

class WholeRoad : public Road {
protected:
    void to_game() {
        sign_in(kPassword);
        if (HasFailure()) return;
        join_lobby(lobby_list());
        if (HasFailure()) return;
        start_game();
        if (HasFailure()) return;
        choose_team_and_ship(0);
        if (HasFailure()) return;
        game_screen("game");
    }
};

TEST_F(WholeRoad, SignInLobbyGameFightLoseTheShipChooseAgainAndLeave) {
    to_game();
    if (HasFailure()) return;

    // Thrust and steering: the own ship speeds up and turns toward the point right-clicked.
    screen->key(XK_6);
    EXPECT_EQ(wait_packet<cp::SetSpeed>(), cp::SetSpeed{6.0f});
    const auto before = screen->shot();
    screen->move(1000, 360);
    screen->button(3);
    const auto heading = wait_packet<cp::SetDirection>().direction;
    EXPECT_NEAR(heading, 90.0f, 1.0f);  // straight right of the ship in the middle
    EXPECT_TRUE(test_support::wait_until([&] {
        const auto s = own_ship();
        return s && s->velocity >= 5.0f && std::abs(s->direction - 90.0f) < 1.0f;
    }));
    // The view follows the moving ship: the picture changes.
    wait_screen("flying", [&](const Shot& s) { return s.rgb != before.rgb; });

    // Shields, cloak and repair each switch their bit on the server.
    struct Toggle {
        KeySym key;
        std::size_t index;
        std::uint16_t bit;
    };
    for (const Toggle& t : {Toggle{XK_s, cp::ClientPackets(cp::Shields{}).index(), Bits::SHIELDS_UP},
                            Toggle{XK_c, cp::ClientPackets(cp::Cloak{}).index(), Bits::CLOAKED},
                            Toggle{XK_r, cp::ClientPackets(cp::Repair{}).index(), Bits::REPAIRING}}) {
        screen->key(t.key);
        EXPECT_TRUE(game->wait_for(t.index, 1, std::chrono::seconds(30))) << t.index;
        EXPECT_TRUE(test_support::wait_until([&] {
            const auto s = own_ship();
            return s && s->shipstatus.contains(t.bit);
        })) << t.index;
    }
    screen->key(XK_c);  // uncloaked again, so the shots below are drawn from a visible ship
    EXPECT_TRUE(game->wait_for(cp::ClientPackets(cp::Cloak{}).index(), 2, std::chrono::seconds(30)));

    // A torpedo toward the cursor and a phaser at a clicked point appear on the server and in the view.
    screen->move(640, 100);
    screen->key(XK_f);
    EXPECT_NEAR(wait_packet<cp::FireTorpedo>().direction, 0.0f, 1.0f);  // straight up
    screen->move(400, 360);
    screen->button(1);
    wait_packet<cp::FirePhaser>();
    wait_screen("torpedo_and_phaser", [&](const Shot&) { return true; });

    // Orbit is sent as a bare command.
    screen->key(XK_o);
    wait_packet<cp::Orbit>();

    // The ship is lost: after its explosion the ship screen comes back, and a new ship is launched.
    game->destroy_own_ships();
    choose_team_and_ship(1);
    game_screen("second_ship");
    EXPECT_TRUE(test_support::wait_until([&] {
        const auto s = own_ship();
        return s && !s->shipstatus.contains(Bits::DESTROYED) && s->hull_percent == 100;
    }));

    close_and_expect_clean_exit();
    EXPECT_EQ(game->undecodable(), 0u);
}

// The account and lobby screens the game road passes by: a new account registered and signed in, a lobby
// of its own created, shown as its owner's, and left for the list, which no longer holds it.
TEST_F(WholeRoad, RegisterSignInCreateALobbyBeInItAndLeaveItForTheList) {
    const std::string user = "rookie", password = "fresh";
    fill_pre_login_form(2, "register_form", {user, password, password});  // "Register" is the second button
    expect_account_request(wait_request(LobbyRoute::Register), "/oidc/v1/register", user, password);
    // Registering does not sign in: back on the pre-login screen, told in the normal text colour.
    EXPECT_TRUE(wait_log("Registration successful"));
    wait_screen("registered", [&](const Shot& s) { return menu_background(s) && notice(s) == Notice::Normal; });

    sign_in(password, user);
    token = "fake-token-1";                 // the service's token for its first registered account
    click_centre_button(lobby_list(1, 0));  // "New Lobby"
    wait_screen("create_form", [&](const Shot& s) { return menu_background(s) && !focus_at_centre(s); });
    fill_form("create_form", {"rookies"});
    const auto create = wait_request(LobbyRoute::CreateLobby);
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.path, "/game-client/v1/lobbies");
    EXPECT_EQ(create.header("Content-Type"), std::optional<std::string>("application/json"));
    EXPECT_EQ(create.body, R"({"name":"rookies"})");
    expect_authorised(create);

    // In the new lobby: its own polls, and "Start", which only its owner is offered.
    const std::string created = "/game-client/v1/lobbies/0b5e3c57-3f5a-4a8e-9c43-000000000001";
    const auto poll = wait_request(LobbyRoute::PollLobby);
    EXPECT_EQ(poll.path, created);
    expect_authorised(poll);
    in_lobby_screen("own_lobby");
    tab_until("own_lobby_start", [&](const Shot& s) { return !s.runs(187, {colours.focus}).empty(); });

    // "Leave", after "Start" in the focus order: the leave request, then the list without the lobby.
    const std::size_t lists = requests(LobbyRoute::ListLobbies).size();
    tab_until("leave_focused", [&](const Shot& s) { return focus_top_left(s); });
    screen->key(XK_Return);
    const auto leave = wait_request(LobbyRoute::LeaveLobby);
    EXPECT_EQ(leave.method, "DELETE");
    EXPECT_EQ(leave.path, created + "/players/5a1f2c3d-4e5f-4a6b-8c7d-000000000001");
    EXPECT_EQ(leave.body, "");
    expect_authorised(leave);
    lobby_list(lists + 1);
    close_and_expect_clean_exit();
}

// Each fault ends on its fallback screen with its message; the client still answers input and closes cleanly.
TEST_F(Road, AWrongPasswordReturnsToThePreLoginScreen) {
    sign_in("wrong");
    EXPECT_TRUE(wait_log("Invalid credentials"));
    wait_screen("error_shown", [&](const Shot& s) { return notice(s) == Notice::Error; });
    // Back on the pre-login screen, which answers input: the sign-in form opens again.
    sign_in(kPassword);
    lobby_list();
    close_and_expect_clean_exit();
}

TEST_F(Road, TheServiceAnswering500EndsTheSignIn) {
    lobby->script_once(LobbyRoute::Authorize, ScriptedAnswer::respond(500, "{}"));
    sign_in(kPassword);
    EXPECT_TRUE(wait_log("Failed to receive successful token response: 500 Internal Server Error"));
    wait_screen("error_shown", [&](const Shot& s) { return notice(s) == Notice::Error; });
    tab_until("pre_login_again", [&](const Shot& s) { return focus_on_centre_button(s, 1); });
    close_and_expect_clean_exit();
}

TEST_F(Road, AStalledJoinTimesOutToTheLobbyList) {
    lobby->script_once(LobbyRoute::JoinLobby, ScriptedAnswer::no_answer());
    sign_in(kPassword);
    const auto row = lobby_list();
    click_centre_button(row);
    wait_request(LobbyRoute::JoinLobby);
    // The wait ends after 30 s: "Request timed out", and the list is asked for again at once.
    const std::size_t lists = requests(LobbyRoute::ListLobbies).size();
    EXPECT_TRUE(wait_log("Lobby request timeout", std::chrono::seconds(60)));
    wait_request(LobbyRoute::ListLobbies, lists + 1);
    wait_screen("lobby_list_again", [&](const Shot& s) { return menu_background(s) && centre_buttons(s).size() >= 2; });
    close_and_expect_clean_exit();
}

TEST_F(Road, TheGameServerGoneInTheGameReturnsToTheLobby) {
    sign_in(kPassword);
    join_lobby(lobby_list());
    start_game();
    choose_team_and_ship(0);
    game_screen("game");
    const std::size_t polls = requests(LobbyRoute::PollLobby).size();
    game->stop();             // as if killed: no goodbye, the connection times out
    lobby->end_local_game();  // and the service no longer names it
    EXPECT_TRUE(wait_log("lost connection in state Game", std::chrono::seconds(60)));
    wait_screen("connection_lost", [&](const Shot& s) { return notice(s) == Notice::Error; });
    // Back in the lobby, which is polled again; the lobby screen answers input.
    wait_request(LobbyRoute::PollLobby, polls + 1);
    in_lobby_screen("lobby_again");
    tab_until("lobby_focus", [&](const Shot& s) { return !s.runs(187, {colours.focus}).empty(); });
    close_and_expect_clean_exit();
}

}  // namespace
}  // namespace road
