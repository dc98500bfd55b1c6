// Every lobby request as the service receives it: method, path, the exact header list and body bytes, over
// HTTP and HTTPS; and what each request records on the client's side.

#include "lobby_client.hpp"

namespace {

using namespace lobby_test;
using client::ecs::lobby::LobbyRequestTimer;
using client::ecs::lobby::PendingRequest;
namespace lobby = client::ecs::lobby;

struct RequestCase {
    const char* name;
    std::function<void(engine::SystemContext&)> send;
    std::string method;
    std::string path;
    std::optional<std::string> body;        // none: no Content-Type either
    std::optional<PendingRequest> pending;  // none: unchanged
    bool timer;
};

std::vector<RequestCase> cases() {
    const client::Uuid a = uuid(kLobbyA);
    const client::Uuid u = uuid(kUser);
    const std::string p = "/game-client/v1/lobbies";
    return {
        {"List", [](auto& cx) { lobby::lobby_list_request(cx); }, "GET", p, std::nullopt, PendingRequest::Lobbies,
         false},
        {"Create", [](auto& cx) { lobby::create_lobby_request(cx, "Fun", std::nullopt); }, "POST", p,
         R"({"name":"Fun"})", PendingRequest::CreateLobby, true},
        {"CreateWithPassword", [](auto& cx) { lobby::create_lobby_request(cx, "Fun", std::string("pw")); }, "POST", p,
         R"({"name":"Fun","password":"pw"})", PendingRequest::CreateLobby, true},
        {"Poll", [a](auto& cx) { lobby::lobby_poll_request(cx, a); }, "GET", p + "/" + kLobbyA, std::nullopt,
         PendingRequest::PollLobby, false},
        {"Join", [a](auto& cx) { lobby::join_lobby_request(cx, a, std::nullopt); }, "POST",
         p + "/" + kLobbyA + "/players", "{}", PendingRequest::JoinLobby, true},
        {"JoinWithPassword", [a](auto& cx) { lobby::join_lobby_request(cx, a, std::string("pw")); }, "POST",
         p + "/" + kLobbyA + "/players", R"({"password":"pw"})", PendingRequest::JoinLobby, true},
        {"Leave", [a, u](auto& cx) { lobby::leave_lobby_request(cx, a, u); }, "DELETE",
         p + "/" + kLobbyA + "/players/" + kUser, std::nullopt, PendingRequest::LeaveLobby, true},
        {"LeaveUntracked", [a, u](auto& cx) { lobby::leave_lobby_request_untracked(cx, a, u); }, "DELETE",
         p + "/" + kLobbyA + "/players/" + kUser, std::nullopt, std::nullopt, false},
        {"Start", [a](auto& cx) { lobby::start_lobby_request(cx, a); }, "POST", p + "/" + kLobbyA + "/start",
         std::nullopt, PendingRequest::StartLobby, true},
        {"Settings",
         [a](auto& cx) {
             lobby::lobby_settings_request(cx, a, {client::resources::LobbyMode::Tournament, 3, 2, 45});
         },
         "PUT", p + "/" + kLobbyA + "/settings",
         R"({"mode":"tournament","teams":3,"min_players_per_team":2,"starbase_build_minutes":45})",
         PendingRequest::UpdateSettings, true},
    };
}

class LobbyRequests : public ::testing::TestWithParam<bool> {};

TEST_P(LobbyRequests, ReachTheServiceExactlyAsSpecifiedAndRecordWhatIsAwaited) {
    LobbyClient c(LobbyClient::Options::https(GetParam()));
    c.signed_in();
    // Outside the lobby states: no lobby system sends or handles answers on its own.
    const auto all = cases();
    std::size_t sent = 0;
    for (const RequestCase& k : all) {
        c.world().resource_mut<PendingRequest>().get() = PendingRequest::None;
        c.world().remove_resource<LobbyRequestTimer>();
        c.act(k.send);
        EXPECT_EQ(c.pending(), k.pending.value_or(PendingRequest::None)) << k.name;
        EXPECT_EQ(c.world().has_resource<LobbyRequestTimer>(), k.timer) << k.name;
        c.frame();  // hands the request to the HTTP client
        ++sent;
        ASSERT_TRUE(c.service->wait_for_requests(sent, std::chrono::seconds(10))) << k.name;
        const auto r = c.service->requests().back();
        EXPECT_EQ(r.method, k.method) << k.name;
        EXPECT_EQ(r.path, k.path) << k.name;
        EXPECT_EQ(r.body, k.body.value_or("")) << k.name;
        std::vector<std::string> names;
        for (const auto& [name, value] : r.headers) names.push_back(name);
        std::vector<std::string> expected = {"Host", "Authorization"};
        if (k.body) expected.push_back("Content-Type");
        if (k.method == "POST" || k.method == "PUT" || k.body) expected.push_back("Content-Length");
        EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(expected)) << k.name;
        EXPECT_EQ(r.header("Authorization"), "Bearer " + kToken) << k.name;
        if (k.body) {
            EXPECT_EQ(r.header("Content-Type"), "application/json") << k.name;
        }
    }
    // The join records the lobby first.
    EXPECT_EQ(c.context().lobby_id, uuid(kLobbyA));
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, LobbyRequests, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

// A token the HTTP client refuses (a line break would inject a header): logged without the token, nothing
// recorded as pending, nothing sent; a waiting state entered for it ends at once.
TEST(LobbyRequestsUnsendable, AreLoggedAndEndTheirWaitAtOnce) {
    LobbyClient c;
    c.world().insert_resource(client::resources::LobbyToken{"to\r\nX-Evil: 1"});
    c.world().insert_resource(client::resources::OwnUserId{uuid(kUser)});
    c.go(GameState::CreateLobby);
    c.requests.clear();
    c.act([](auto& cx) { lobby::lobby_list_request(cx); });
    EXPECT_TRUE(c.log.contains(engine::log::Level::Warn,
                               "Failed to create lobby list request: invalid value of header Authorization"));
    EXPECT_EQ(c.pending(), PendingRequest::None);
    c.act([](auto& cx) { lobby::create_lobby_request(cx, "Fun", std::nullopt); });
    EXPECT_TRUE(c.log.contains(engine::log::Level::Warn,
                               "Failed to create lobby request: invalid value of header Authorization"));
    EXPECT_EQ(c.pending(), PendingRequest::None);
    EXPECT_FALSE(c.world().has_resource<LobbyRequestTimer>());
    c.go(GameState::AwaitCreateLobby);  // as the create form does, whatever the request did
    c.frame();
    EXPECT_EQ(c.state(), GameState::ShowLobbies);
    EXPECT_TRUE(c.has_notification("Connection error", true));
    EXPECT_TRUE(c.requests.empty());
    EXPECT_FALSE(c.log.contains_fragment("X-Evil"));
}

// Overwriting: a settings change sent while the poll is pending replaces PollLobby.
TEST(LobbyRequestsPending, ASettingsChangeReplacesAPendingPoll) {
    LobbyClient c;
    c.signed_in();
    c.act([](auto& cx) { lobby::lobby_poll_request(cx, uuid(kLobbyA)); });
    EXPECT_EQ(c.pending(), PendingRequest::PollLobby);
    c.act([](auto& cx) { lobby::lobby_settings_request(cx, uuid(kLobbyA), {}); });
    EXPECT_EQ(c.pending(), PendingRequest::UpdateSettings);
}

}  // namespace
