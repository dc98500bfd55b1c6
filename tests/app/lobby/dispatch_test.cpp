// Every answer of the lobby service and what the player sees of it; answers are matched to the request
// that asked for them, so late, stale and foreign answers change nothing.

#include "lobby_client.hpp"

namespace {

using namespace lobby_test;
using client::ecs::lobby::LobbyRequestTimer;
using client::ecs::lobby::PendingRequest;
using engine::log::Level;
namespace lobby = client::ecs::lobby;

// A client signed in, with standing answers for the list and the poll of lobby A.
struct Fixture : LobbyClient {
    Fixture() : Fixture(Options{}) {}
    explicit Fixture(const Options& o) : LobbyClient(o) {
        signed_in();
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
        service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, payload_json(kLobbyA)));
    }
    void in_lobby(const std::string& id = kLobbyA) {
        go(GameState::ShowLobbies);
        context().lobby_id = uuid(id);
        go(GameState::InLobby);
    }
};

struct Tracked {
    const char* name;
    LobbyRoute route;
    int status;
    std::string body;
    GameState from;  // ShowLobbies or InLobby
    std::function<void(engine::SystemContext&)> send;
    GameState waiting;
    GameState expected;
    std::string notification;  // empty: none
    bool is_error;
    std::string log;  // a warning; empty: none expected
};

const client::Uuid kA = uuid(kLobbyA);

void create(engine::SystemContext& cx) {
    lobby::create_lobby_request(cx, "Fun", std::nullopt);
}
void join(engine::SystemContext& cx) {
    lobby::join_lobby_request(cx, kA, std::nullopt);
}
void leave(engine::SystemContext& cx) {
    lobby::leave_lobby_request(cx, kA, uuid(kUser));
}
void start(engine::SystemContext& cx) {
    lobby::start_lobby_request(cx, kA);
}
void settings(engine::SystemContext& cx) {
    lobby::lobby_settings_request(cx, kA, {client::resources::LobbyMode::Tournament, 3, 1, 30});
}

constexpr auto SL = GameState::ShowLobbies;
constexpr auto IL = GameState::InLobby;
using R = LobbyRoute;

// Each case over HTTP and over HTTPS.
class TrackedAnswer : public ::testing::TestWithParam<std::tuple<Tracked, bool>> {};

template <class Info>
std::string case_name(const Info& info) {
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Https" : "Http");
}

TEST_P(TrackedAnswer, MovesOnAsTheAnswerSays) {
    const Tracked& t = std::get<0>(GetParam());
    Fixture c(LobbyClient::Options::https(std::get<1>(GetParam())));
    c.service->script(t.route, ScriptedAnswer::respond(t.status, t.body));
    if (t.from == IL) {
        c.in_lobby();
    } else {
        c.go(SL);
    }
    c.notes.clear();
    c.act(t.send);
    if (t.waiting != t.from) c.go(t.waiting);
    ASSERT_TRUE(c.until([&] { return c.pending() == PendingRequest::None; })) << t.name;
    c.frames(2);
    EXPECT_EQ(c.state(), t.expected) << t.name;
    if (t.notification.empty()) {
        EXPECT_TRUE(c.notes.empty()) << t.name << ": " << c.notes.front().text;
    } else {
        EXPECT_TRUE(c.has_notification(t.notification, t.is_error)) << t.name;
    }
    if (!t.log.empty()) {
        EXPECT_TRUE(c.log.contains(Level::Warn, t.log)) << t.name << ": " << t.log;
    }
    if (t.route != R::StartLobby) {
        EXPECT_FALSE(c.world().has_resource<LobbyRequestTimer>()) << t.name;
    }
}

const std::string kCreated = lobby_json(kLobbyA, "Made");

INSTANTIATE_TEST_SUITE_P(
    Table, TrackedAnswer,
    ::testing::Combine(
        ::testing::Values(
            Tracked{"Create201", R::CreateLobby, 201, kCreated, SL, create, GameState::AwaitCreateLobby, IL,
                    "Lobby created", false, ""},
            Tracked{"Create201Unreadable", R::CreateLobby, 201, R"({"name":"x"})", SL, create,
                    GameState::AwaitCreateLobby, SL, "Failed to enter created lobby", true,
                    "Failed to parse created lobby: missing field `lobby_id`"},
            Tracked{"Create500", R::CreateLobby, 500, "", SL, create, GameState::AwaitCreateLobby, SL,
                    "Failed to create lobby", true,
                    "Create lobby failed: 500 Internal Server Error"},
            Tracked{"Join200", R::JoinLobby, 200, "", SL, join, GameState::AwaitJoinLobby, IL, "Joined lobby", false,
                    ""},
            Tracked{"Join202", R::JoinLobby, 202, "", SL, join, GameState::AwaitJoinLobby, IL, "Joined lobby", false,
                    ""},
            Tracked{"Join403", R::JoinLobby, 403, "", SL, join, GameState::AwaitJoinLobby, SL,
                    "Failed to join lobby: wrong password or lobby full", true, "Join rejected: Forbidden"},
            Tracked{"Join404", R::JoinLobby, 404, "", SL, join, GameState::AwaitJoinLobby, SL, "Failed to join lobby",
                    true, "Join lobby failed: 404 Not Found"},
            Tracked{"Leave200", R::LeaveLobby, 200, "", IL, leave, GameState::AwaitLeaveLobby, SL, "Left lobby", false,
                    ""},
            Tracked{"Leave204", R::LeaveLobby, 204, "", IL, leave, GameState::AwaitLeaveLobby, SL, "Left lobby", false,
                    ""},
            Tracked{"Leave500", R::LeaveLobby, 500, "", IL, leave, GameState::AwaitLeaveLobby, SL,
                    "Failed to leave lobby", true, "Leave lobby failed: 500 Internal Server Error"},
            Tracked{"Start202", R::StartLobby, 202, "", IL, start, GameState::AwaitStartLobby, IL, "", false, ""},
            Tracked{"Start403", R::StartLobby, 403, "", IL, start, GameState::AwaitStartLobby, IL,
                    "Only the lobby owner can start the game", true, "Not lobby owner"},
            Tracked{"Start500", R::StartLobby, 500, "", IL, start, GameState::AwaitStartLobby, IL,
                    "Failed to start lobby", true, "Start lobby failed: 500 Internal Server Error"},
            Tracked{"Settings204", R::UpdateSettings, 204, "", IL, settings, IL, IL, "", false, ""},
            Tracked{"Settings409", R::UpdateSettings, 409, "", IL, settings, IL, IL,
                    "The settings cannot be changed after the start", true,
                    "Change of the settings failed: 409 Conflict"},
            Tracked{"Settings403", R::UpdateSettings, 403, "", IL, settings, IL, IL,
                    "Only the lobby owner can change the settings", true,
                    "Change of the settings failed: 403 Forbidden"},
            Tracked{"Settings500", R::UpdateSettings, 500, "", IL, settings, IL, IL, "Failed to change the settings",
                    true, "Change of the settings failed: 500 Internal Server Error"}),
        ::testing::Bool()),
    [](const auto& info) { return case_name(info); });

TEST(CreateAnswer, TheCreatedLobbyBecomesTheContext) {
    Fixture c;
    c.service->script(
        R::CreateLobby,
        ScriptedAnswer::respond(201, R"({"lobby_id":")" + kLobbyA + R"(","name":"Made","owner_id":")" + kUser +
                                         R"(","players":[],"game_server":null,)"
                                         R"("has_password":true,"is_active":false,)"
                                         R"("waiting_for_game_server":true,"settings":{"teams":4}})"));
    c.go(SL);
    c.act(create);
    c.go(GameState::AwaitCreateLobby);
    ASSERT_TRUE(c.until_state(IL));
    const auto& ctx = c.context();
    EXPECT_EQ(ctx.lobby_id, kA);
    EXPECT_EQ(ctx.name, "Made");
    EXPECT_EQ(ctx.owner_id, uuid(kUser));
    EXPECT_TRUE(ctx.waiting_for_game_server);
    EXPECT_EQ(ctx.settings.teams, 4);
}

// Only a 201 means created: a 200 keeps the client waiting until the request's time-out.
TEST(CreateAnswer, A200KeepsWaitingUntilTheTimeout) {
    Fixture c;
    c.service->script(R::CreateLobby, ScriptedAnswer::respond(200, kCreated));
    c.go(SL);
    c.act(create);
    c.go(GameState::AwaitCreateLobby);
    ASSERT_TRUE(c.until([&] {
        return c.log.contains(Level::Debug, "Discarding late lobby list response while waiting for CreateLobby") ||
               c.service->requests().size() >= 2;
    }));
    c.frames(5);
    EXPECT_EQ(c.state(), GameState::AwaitCreateLobby);
    EXPECT_EQ(c.pending(), PendingRequest::CreateLobby);
    c.advance(30);
    c.frame();
    EXPECT_EQ(c.state(), SL);
    EXPECT_TRUE(c.has_notification("Request timed out", true));
}

TEST(ListAnswer, ReplacesTheListOnlyWhenItDiffers) {
    Fixture c;
    c.service->script(R::ListLobbies, ScriptedAnswer::respond(200, "[" + lobby_json(kLobbyA) + "]"));
    c.go(SL);
    const auto& lobbies = c.world().resource<client::resources::Lobbies>().lobbies;
    ASSERT_TRUE(c.until([&] { return lobbies.size() == 1; }));
    const auto ticks = *c.world().resource_ticks<client::resources::Lobbies>();
    c.advance(5);  // the next list, the same
    ASSERT_TRUE(c.until([&] { return c.service->requests().size() >= 2; }));
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.world().resource_ticks<client::resources::Lobbies>()->changed, ticks.changed);

    c.service->script(R::ListLobbies, ScriptedAnswer::respond(200, "[" + lobby_json(kLobbyA) + ",{}]"));
    c.advance(5);
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("Failed to parse lobbies response: "); }));
    EXPECT_TRUE(c.log.contains(Level::Warn, "Failed to parse lobbies response: missing field `lobby_id`"));
    EXPECT_EQ(lobbies.size(), 1u);
    EXPECT_EQ(c.pending(), PendingRequest::Lobbies);
}

struct PollCase {
    const char* name;
    int status;
    std::string body;
    GameState expected;
    std::string notification;
    std::string log;
};

class PollAnswer : public ::testing::TestWithParam<std::tuple<PollCase, bool>> {};

TEST_P(PollAnswer, IsAppliedToTheCurrentLobby) {
    const PollCase& p = std::get<0>(GetParam());
    Fixture c(LobbyClient::Options::https(std::get<1>(GetParam())));
    c.service->script(R::PollLobby, ScriptedAnswer::respond(p.status, p.body));
    c.in_lobby();
    c.notes.clear();
    c.advance(2);
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment(p.log) || c.context().name == "Polled"; })) << p.name;
    c.frames(2);
    EXPECT_EQ(c.state(), p.expected) << p.name;
    if (p.notification.empty()) {
        EXPECT_TRUE(c.notes.empty()) << p.name;
    } else {
        EXPECT_TRUE(c.has_notification(p.notification, true)) << p.name;
    }
    EXPECT_EQ(c.pending(), p.expected == IL ? PendingRequest::PollLobby : PendingRequest::Lobbies) << p.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PollAnswer,
    ::testing::Combine(
        ::testing::Values(PollCase{"Ok", 200, payload_json(kLobbyA), IL, "", "<none>"},
                          PollCase{"Gone", 404, "", SL, "Lobby was closed", "Lobby no longer exists"},
                          PollCase{"Failed", 500, "", IL, "", "Failed to poll lobby: 500 Internal Server Error"},
                          PollCase{"Unreadable", 200, payload_json(kLobbyA) + "{}", IL, "",
                                   "Failed to parse lobby response: invalid JSON"},
                          PollCase{"DuplicateMember", 200, R"({"name":"a","name":"b"})", IL, "",
                                   "Failed to parse lobby response: duplicate field `name`"},
                          PollCase{"ArrayForObject", 200,
                                   R"([")" + kLobbyA + R"(","Polled",")" + kUser + R"(",[],null,false,{}])", IL, "",
                                   "<none>"},
                          PollCase{"OtherLobby", 200, payload_json(kLobbyB), IL, "",
                                   "poll returned lobby " + kLobbyB + " but we are in Some(" + kLobbyA + ")"}),
        ::testing::Bool()),
    [](const auto& info) { return case_name(info); });

TEST(PollAnswer, FillsTheContextAndAnIdenticalOneChangesNothing) {
    Fixture c;
    c.service->script(R::PollLobby,
                      ScriptedAnswer::respond(200, payload_json(kLobbyA, "", R"(,"settings":{"mode":"tournament"})")));
    c.in_lobby();
    c.advance(2);
    ASSERT_TRUE(c.until([&] { return c.context().name == "Polled"; }));
    EXPECT_EQ(c.context().settings.mode, client::resources::LobbyMode::Tournament);
    const auto ticks = *c.world().resource_ticks<client::resources::LobbyContext>();
    c.advance(2);
    ASSERT_TRUE(c.until([&] { return c.service->requests().size() >= 3; }));
    ASSERT_TRUE(c.settle());
    EXPECT_EQ(c.world().resource_ticks<client::resources::LobbyContext>()->changed, ticks.changed);
}

// A poll sent before the start and answered while the start is pending is applied, but the waiting flag the
// start control set stays.
TEST(PollAnswer, RacingAStartIsAppliedKeepingTheWaitingFlag) {
    Fixture c;
    c.service->script(R::PollLobby,
                      ScriptedAnswer::held(200, payload_json(kLobbyA, "", R"(,"waiting_for_game_server":false)")));
    c.service->script(R::StartLobby, ScriptedAnswer::no_answer());
    c.in_lobby();
    c.advance(2);
    ASSERT_TRUE(c.service->wait_for_requests(2, std::chrono::seconds(5)));
    c.context().waiting_for_game_server = true;  // as the start control does
    c.act(start);
    c.go(GameState::AwaitStartLobby);
    c.service->release_held();
    ASSERT_TRUE(c.until([&] { return c.context().name == "Polled"; }));
    EXPECT_TRUE(c.log.contains(Level::Debug, "Applying lobby poll that raced a StartLobby"));
    EXPECT_TRUE(c.context().waiting_for_game_server);
    EXPECT_EQ(c.state(), GameState::AwaitStartLobby);
    c.service->stop();
}

TEST(JoinAnswer, AcceptedWithoutALobbyIdGoesBackToTheList) {
    Fixture c;
    c.service->script(R::JoinLobby, ScriptedAnswer::respond(200, ""));
    c.go(SL);
    c.act(join);
    c.context().lobby_id.reset();  // the answer is handled in a later frame
    c.go(GameState::AwaitJoinLobby);
    ASSERT_TRUE(c.until([&] { return c.pending() == PendingRequest::None; }));
    c.frames(2);
    EXPECT_EQ(c.state(), SL);
    EXPECT_TRUE(c.log.contains(Level::Warn, "Join succeeded but no lobby was selected"));
    EXPECT_FALSE(c.has_notification("Joined lobby", false));
}

TEST(Dispatch, AnswersFromAnotherAddressAreIgnoredSilently) {
    Fixture c;
    c.in_lobby();
    c.log.clear();
    c.world().write_message(engine::net::HttpResponse{
        "http://elsewhere.invalid/game-client/v1/lobbies/" + kLobbyA, 404, "Not Found", {}, 77});
    c.frames(3);
    EXPECT_EQ(c.state(), IL);
    EXPECT_FALSE(c.log.contains_fragment("elsewhere"));
}

// A list that failed must not end a pending create: the lobby would exist while the player reads
// "Failed to create lobby".
TEST(LateAnswers, AFailedListDoesNotEndAPendingCreate) {
    Fixture c;
    c.service->script_once(R::ListLobbies, ScriptedAnswer::held(500));
    c.service->script(R::CreateLobby, ScriptedAnswer::no_answer());
    c.go(SL);
    c.frame();
    c.act(create);
    c.go(GameState::AwaitCreateLobby);
    c.service->release_held();
    ASSERT_TRUE(c.until([&] {
        return c.log.contains(Level::Debug, "Discarding late lobby list response while waiting for CreateLobby");
    }));
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::AwaitCreateLobby);
    EXPECT_FALSE(c.has_notification("Failed to create lobby", true));
    c.service->stop();
}

// A late 404 of a poll of the lobby the player has left must not end the next lobby's join.
TEST(LateAnswers, APollOfALobbyLeftDoesNotEndTheNextJoin) {
    Fixture c;
    c.service->script_once(R::PollLobby, ScriptedAnswer::held(404));
    c.service->script(R::LeaveLobby, ScriptedAnswer::respond(204, ""));
    c.service->script(R::JoinLobby, ScriptedAnswer::no_answer());
    c.in_lobby();
    c.advance(2);  // the poll goes out and is held
    ASSERT_TRUE(c.service->wait_for_requests(2, std::chrono::seconds(5)));
    c.act(leave);
    c.go(GameState::AwaitLeaveLobby);
    ASSERT_TRUE(c.until_state(SL));
    c.act([](auto& cx) { lobby::join_lobby_request(cx, uuid(kLobbyB), std::nullopt); });
    c.go(GameState::AwaitJoinLobby);
    c.service->release_held();
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("(404) while waiting for JoinLobby"); }));
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::AwaitJoinLobby);
    EXPECT_FALSE(c.has_notification("Lobby was closed", true));
    c.service->stop();
}

// The answer of the untracked leave shares the poll URL's prefix; it is not a poll answer.
TEST(LateAnswers, ALeaveAnswerIsNotTakenForAPoll) {
    Fixture c;
    c.service->script(R::LeaveLobby, ScriptedAnswer::held(404));
    c.service->script(R::StartLobby, ScriptedAnswer::no_answer());
    c.in_lobby();
    c.act([](auto& cx) { lobby::leave_lobby_request_untracked(cx, kA, uuid(kUser)); });
    c.act(start);
    c.go(GameState::AwaitStartLobby);
    c.service->release_held();
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("Unexpected lobby response"); }));
    EXPECT_TRUE(c.log.contains(Level::Warn, "Unexpected lobby response " + c.base_url + "/game-client/v1/lobbies/" +
                                                kLobbyA + "/players/" + kUser + " (404) while waiting for StartLobby"));
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::AwaitStartLobby);
    EXPECT_FALSE(c.has_notification("Lobby was closed", true));
    c.service->stop();
}

// Join lobby X times out; X's late 200 arrives while the join of Y waits.
TEST(LateAnswers, ALateJoinIsNotCreditedToTheNextJoin) {
    Fixture c;
    c.service->script_once(R::JoinLobby, ScriptedAnswer::held(200));
    c.service->script(R::JoinLobby, ScriptedAnswer::no_answer());
    c.go(SL);
    c.act(join);
    c.go(GameState::AwaitJoinLobby);
    c.advance(30);
    c.frame();
    ASSERT_EQ(c.state(), SL);
    c.act([](auto& cx) { lobby::join_lobby_request(cx, uuid(kLobbyB), std::nullopt); });
    c.go(GameState::AwaitJoinLobby);
    ASSERT_TRUE(c.service->wait_for_requests(3, std::chrono::seconds(5)));
    c.service->release_held();
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("(200) while waiting for JoinLobby"); }));
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::AwaitJoinLobby);
    EXPECT_FALSE(c.has_notification("Joined lobby", false));
    c.service->stop();
}

TEST(TransportErrors, OfTheAwaitedRequestEndTheLobbyFlow) {
    Fixture c;
    c.service->script(R::JoinLobby, ScriptedAnswer::close_connection());
    c.go(SL);
    c.act(join);
    c.go(GameState::AwaitJoinLobby);
    ASSERT_TRUE(c.until_state(SL));
    EXPECT_TRUE(c.log.contains_fragment("Lobby request transport error: "));
    EXPECT_TRUE(c.has_notification("Connection error", true));
    EXPECT_EQ(c.pending(), PendingRequest::Lobbies);  // the list asked for again on entry
    EXPECT_FALSE(c.world().has_resource<LobbyRequestTimer>());
}

TEST(TransportErrors, OfARequestNobodyWaitsForAreOnlyLogged) {
    Fixture c;
    c.in_lobby();
    c.notes.clear();
    c.world().write_message(engine::net::HttpTransportError{
        c.base_url + "/game-client/v1/lobbies/" + kLobbyA + "/players/" + kUser, "connection reset", 424242});
    c.frames(3);
    EXPECT_TRUE(c.log.contains(Level::Warn, "Lobby request transport error: connection reset"));
    EXPECT_EQ(c.state(), IL);
    EXPECT_TRUE(c.notes.empty());
}

// With the service down, refused connections answer at once: the list screen stays, the player is told once,
// and the refresh timer paces the retries.
TEST(TransportErrors, AnUnreachableServiceDoesNotSpinTheListScreen) {
    LobbyClient c(LobbyClient::Options::at("http://127.0.0.1:" + std::to_string(refused_port())));
    c.signed_in();
    c.go(SL);
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("Lobby request transport error: "); }));
    c.frames(60);
    EXPECT_EQ(c.state(), SL);
    EXPECT_EQ(c.count_requests("GET /game-client/v1/lobbies"), 1u);
    c.advance(5);
    EXPECT_EQ(c.count_requests("GET /game-client/v1/lobbies"), 2u);
    ASSERT_TRUE(c.settle());
    std::size_t shown = 0;
    for (const auto& n : c.notes) shown += n.text == "Connection error" ? 1 : 0;
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(c.count_requests("GET /game-client/v1/lobbies"), 2u);
}

}  // namespace
