// The lobby's clocks on a manual game clock: list refresh every 5 s, own-lobby poll every 2 s (paused while
// another answer is awaited), the 30 s waiting limit, and the hand-over to the game-server connection.

#include "lobby_client.hpp"

namespace {

using namespace lobby_test;
using client::ecs::lobby::LobbyRequestTimer;
using client::ecs::lobby::PendingRequest;
using engine::log::Level;
namespace lobby = client::ecs::lobby;

struct Fixture : LobbyClient {
    Fixture() {
        signed_in();
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
        service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, payload_json(kLobbyA)));
    }
    void in_lobby() {
        go(GameState::ShowLobbies);
        context().lobby_id = uuid(kLobbyA);
        go(GameState::InLobby);
    }
    // Frames of 1/60 s from now until the client next writes `what`; -1 if not within `limit` frames.
    int frames_until_request(const std::string& what, int limit) {
        const std::size_t before = count_requests(what);
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (count_requests(what) > before) return i;
        }
        return -1;
    }
};

const std::string kList = "GET /game-client/v1/lobbies";
const std::string kPoll = "GET /game-client/v1/lobbies/" + kLobbyA;

TEST(ListRefresh, AtOnceOnEntryThenEveryFiveSecondsOfFrames) {
    Fixture c;
    engine::set_next_state(c.world(), GameState::ShowLobbies);
    c.frame();
    EXPECT_EQ(c.count_requests(kList), 1u);  // the entering frame
    // The entering frame's own time counts: 5 s are 299 further frames, then 300 frames per period.
    EXPECT_EQ(c.frames_until_request(kList, 400), 299);
    EXPECT_EQ(c.frames_until_request(kList, 400), 300);
    // Re-entering restarts the period.
    c.frames(100);
    c.go(GameState::ShowLobbies);
    EXPECT_EQ(c.count_requests(kList), 4u);
    EXPECT_EQ(c.frames_until_request(kList, 400), 299);
}

TEST(LobbyPoll, TwoSecondsAfterEntryThenEveryTwoSeconds) {
    Fixture c;
    c.in_lobby();
    EXPECT_EQ(c.count_requests(kPoll), 0u);
    // As for the list: the entering frame's time counts.
    EXPECT_EQ(c.frames_until_request(kPoll, 200), 119);
    EXPECT_EQ(c.frames_until_request(kPoll, 200), 120);
    EXPECT_EQ(c.count_requests(kList), 1u);  // only the one on entering the list
}

TEST(LobbyPoll, StandsStillWhileASettingsChangeIsAwaitedAndResumesWhereItStood) {
    Fixture c;
    c.service->script(LobbyRoute::UpdateSettings, ScriptedAnswer::held(204));
    c.in_lobby();
    c.frames(60);  // half-way to the first poll
    c.act([](auto& cx) { lobby::lobby_settings_request(cx, uuid(kLobbyA), {}); });
    const std::size_t polls = c.count_requests(kPoll);
    c.frames(200);  // far longer than a period
    EXPECT_EQ(c.count_requests(kPoll), polls);
    c.service->release_held();
    ASSERT_TRUE(c.until([&] { return c.pending() != PendingRequest::UpdateSettings; }));
    const auto elapsed = c.world().resource<lobby::InLobbyPollTimer>().timer.elapsed();
    EXPECT_EQ(c.count_requests(kPoll), polls);
    EXPECT_LT(elapsed, engine::duration_from_secs(1.5));
    EXPECT_GE(elapsed, engine::duration_from_secs(0.99));
    const int frames = c.frames_until_request(kPoll, 200);  // the rest of the period
    EXPECT_GT(frames, 25);
    EXPECT_LE(frames, 60);
}

// A settings request that is never answered must not pause polling for good (and so the hand-over).
TEST(LobbyPoll, AnUnansweredSettingsChangeEndsAfterThirtySecondsAndPollingResumes) {
    Fixture c;
    c.service->script(LobbyRoute::UpdateSettings, ScriptedAnswer::no_answer());
    c.in_lobby();
    c.act([](auto& cx) { lobby::lobby_settings_request(cx, uuid(kLobbyA), {}); });
    c.advance(29.75);
    EXPECT_EQ(c.pending(), PendingRequest::UpdateSettings);
    EXPECT_EQ(c.count_requests(kPoll), 0u);
    c.advance(0.25);
    EXPECT_EQ(c.pending(), PendingRequest::None);
    EXPECT_TRUE(c.has_notification("Request timed out", true));
    EXPECT_EQ(c.state(), GameState::InLobby);
    EXPECT_NEAR(c.frames_until_request(kPoll, 200), 120, 2);  // resumes where it stood, just after entry
    c.service->stop();
}

TEST(WaitingStates, EndAfterThirtySecondsOfGameTime) {
    struct Case {
        GameState waiting;
        LobbyRoute route;
        std::function<void(engine::SystemContext&)> send;
    };
    const Case cases[] = {
        {GameState::AwaitCreateLobby, LobbyRoute::CreateLobby,
         [](auto& cx) { lobby::create_lobby_request(cx, "Fun", std::nullopt); }},
        {GameState::AwaitJoinLobby, LobbyRoute::JoinLobby,
         [](auto& cx) { lobby::join_lobby_request(cx, uuid(kLobbyA), std::nullopt); }},
        {GameState::AwaitLeaveLobby, LobbyRoute::LeaveLobby,
         [](auto& cx) { lobby::leave_lobby_request(cx, uuid(kLobbyA), uuid(kUser)); }},
        {GameState::AwaitStartLobby, LobbyRoute::StartLobby,
         [](auto& cx) { lobby::start_lobby_request(cx, uuid(kLobbyA)); }},
    };
    Fixture c;
    for (const Case& k : cases) {
        c.service->script(k.route, ScriptedAnswer::no_answer());
        c.go(GameState::ShowLobbies);
        c.act(k.send);
        c.go(k.waiting);
        c.log.clear();
        c.advance(29.75);
        EXPECT_EQ(c.state(), k.waiting);
        c.advance(0.25);
        c.frame();
        EXPECT_EQ(c.state(), GameState::ShowLobbies) << client::game_state::name(k.waiting);
        EXPECT_TRUE(c.log.contains(Level::Warn, "Lobby request timeout"));
        EXPECT_TRUE(c.has_notification("Request timed out", true));
        EXPECT_FALSE(c.world().has_resource<LobbyRequestTimer>());
        EXPECT_EQ(c.pending(), PendingRequest::Lobbies);
    }
    c.service->stop();
}

// A poll naming a game server hands it to the connection: where to connect and the token its login carries.
TEST(HandOver, APollNamingAGameServerLeadsToConnectGameServer) {
    Fixture c;
    c.service->script(
        LobbyRoute::PollLobby,
        ScriptedAnswer::respond(200, payload_json(kLobbyA, R"({"host":"gs.local","port":4433,"game_token":"gt-9"})")));
    c.in_lobby();
    c.advance(2);
    ASSERT_TRUE(c.until_state(GameState::ConnectGameServer));
    const auto& selected = c.world().resource<client::resources::SelectedLobby>();
    EXPECT_EQ(selected, (client::resources::SelectedLobby{"gs.local", "gt-9", 4433}));
    ASSERT_TRUE(c.world().has_resource<client::resources::ServerLocation>());
    EXPECT_EQ(c.world().resource<client::resources::ServerLocation>(),
              (client::resources::ServerLocation{"gs.local", 4433}));
    EXPECT_FALSE(c.context().game_server);
    EXPECT_EQ(c.context().lobby_id, uuid(kLobbyA));  // the fallback returns to this lobby
    EXPECT_TRUE(c.has_notification("Game server ready, connecting...", false));
    EXPECT_FALSE(c.log.contains_fragment("gt-9"));
}

TEST(LeaveStartedLobby, EnteringTheListLeavesAHandedOverLobbyOnceNothingIsPending) {
    for (const bool pending : {false, true}) {
        Fixture c;
        c.service->script(LobbyRoute::LeaveLobby, ScriptedAnswer::respond(204, ""));
        c.context().lobby_id = uuid(kLobbyA);
        c.context().game_server = client::resources::GameServer{"gs", 1, "t"};
        if (pending) c.world().resource_mut<PendingRequest>().get() = PendingRequest::JoinLobby;
        c.go(GameState::ShowLobbies);
        EXPECT_EQ(c.count_requests("DELETE /game-client/v1/lobbies/" + kLobbyA + "/players/" + kUser),
                  pending ? 0u : 1u);
        EXPECT_EQ(c.count_requests(kList), 1u);
        EXPECT_EQ(c.context(), client::resources::LobbyContext{});
        EXPECT_EQ(c.pending(), PendingRequest::Lobbies);
        // Its answer is nobody's: the list screen stays.
        ASSERT_TRUE(c.settle());
        EXPECT_EQ(c.state(), GameState::ShowLobbies);
        EXPECT_FALSE(c.has_notification("Left lobby", false));
    }
}

TEST(EnterInLobby, WithoutALobbyIdWarnsAndSendsNoPoll) {
    Fixture c;
    c.go(GameState::InLobby);
    EXPECT_TRUE(c.log.contains(Level::Warn, "Entered lobby without a lobby id"));
    EXPECT_TRUE(c.has_notification("Entered lobby without a lobby id", true));
    c.advance(5);
    EXPECT_EQ(c.state(), GameState::InLobby);
    EXPECT_TRUE(c.requests.empty());
}

}  // namespace
