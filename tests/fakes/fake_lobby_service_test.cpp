// The fake lobby service's friendly script, as a client walking the whole road would see it.
#include "fake_lobby_service.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/net/http.hpp"
#include "support/wait.hpp"

namespace {

using namespace engine::net;
using fakes::FakeLobbyService;

TEST(FakeLobbyServiceTest, HappyPathAnswersEveryRouteWithWellFormedJson) {
    auto service = FakeLobbyService::start();
    ASSERT_TRUE(service);
    service->script_happy_path("127.0.0.1", 4433, "game-token");
    const std::string lobbies = "/game-client/v1/lobbies";
    const std::string id = "/0b5e3c57-3f5a-4a8e-9c43-2f1d3a6b7c80";
    struct Case {
        HttpMethod method;
        std::string path;
        std::uint16_t status;
        const char* json_kind;  // "object", "array" or "" for no body
    };
    const Case cases[] = {
        {HttpMethod::Post, "/oidc/v1/authorize", 200, "object"},
        {HttpMethod::Post, "/oidc/v1/register", 201, ""},
        {HttpMethod::Get, lobbies, 200, "array"},
        {HttpMethod::Post, lobbies, 201, "object"},
        {HttpMethod::Get, lobbies + id, 200, "object"},
        {HttpMethod::Post, lobbies + id + "/players", 200, ""},
        {HttpMethod::Delete, lobbies + id + "/players/5a1f2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", 204, ""},
        {HttpMethod::Post, lobbies + id + "/start", 202, ""},
        {HttpMethod::Put, lobbies + id + "/settings", 204, ""},
        {HttpMethod::Get, "/no/such/route", 404, ""},
    };
    HttpClientConfig config;
    config.ca_bundle.reset();
    HttpClient client(config);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        client.send(std::get<HttpRequest>(HttpRequestBuilder(c.method, service->base_url() + c.path).build()));
        const auto answers = test_support::receive_within([&] { return client.poll(); });
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(answers[0]));
        const auto& r = std::get<HttpResponse>(answers[0]);
        EXPECT_EQ(r.status, c.status);
        if (std::string_view(c.json_kind).empty()) continue;
        const auto json = nlohmann::json::parse(r.text(), nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << r.text();
        EXPECT_EQ(json.type_name(), std::string_view(c.json_kind));
    }
    // Every request is recorded; the unknown path without a route.
    const auto recorded = service->requests();
    ASSERT_EQ(recorded.size(), std::size(cases));
    EXPECT_EQ(recorded.front().route, fakes::LobbyRoute::Authorize);
    EXPECT_FALSE(recorded.back().route.has_value());
}

TEST(FakeLobbyServiceTest, PollNamesTheGameServerAndSignInGivesTokenAndUser) {
    auto service = FakeLobbyService::start();
    ASSERT_TRUE(service);
    service->script_happy_path("::1", 5555, "tok");
    HttpClientConfig config;
    config.ca_bundle.reset();
    HttpClient client(config);
    auto get = [&](HttpMethod m, const std::string& path) {
        client.send(std::get<HttpRequest>(HttpRequestBuilder(m, service->base_url() + path).build()));
        const auto answers = test_support::receive_within([&] { return client.poll(); });
        EXPECT_EQ(answers.size(), 1u);
        return nlohmann::json::parse(std::get<HttpResponse>(answers.at(0)).text());
    };
    const auto token = get(HttpMethod::Post, "/oidc/v1/authorize");
    EXPECT_EQ(token.at("token"), "fake-token");
    const auto lobby = get(HttpMethod::Get, "/game-client/v1/lobbies/x");
    EXPECT_EQ(lobby.at("game_server"), (nlohmann::json{{"host", "::1"}, {"port", 5555}, {"game_token", "tok"}}));
    EXPECT_EQ(lobby.at("owner_id"), token.at("user_id"));
    const auto list = get(HttpMethod::Get, "/game-client/v1/lobbies");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("lobby_id"), lobby.at("lobby_id"));
    EXPECT_TRUE(list[0].at("game_server").is_null());
}

TEST(FakeLobbyServiceTest, LocalPlayChecksTheSeededAccountAndHandsOverOnStart) {
    auto service = FakeLobbyService::start();
    ASSERT_TRUE(service);
    service->script_local_play({"pilot", "pw"}, "localhost", 4433, "tok");
    HttpClientConfig config;
    config.ca_bundle.reset();
    HttpClient client(config);
    auto call = [&](HttpMethod m, const std::string& path, std::string body = {}) {
        auto builder = HttpRequestBuilder(m, service->base_url() + path);
        if (!body.empty()) builder.header("Content-Type", "application/json").body(std::move(body));
        client.send(std::get<HttpRequest>(builder.build()));
        const auto answers = test_support::receive_within([&] { return client.poll(); });
        EXPECT_EQ(answers.size(), 1u);
        return std::get<HttpResponse>(answers.at(0));
    };
    struct SignIn {
        const char* body;
        std::uint16_t status;
    };
    for (const SignIn& c : {SignIn{R"({"username":"pilot","password":"pw"})", 200},
                            SignIn{R"({"username":"pilot","password":"wrong"})", 401},
                            SignIn{R"({"username":"nobody","password":"pw"})", 404}, SignIn{"not json", 404}}) {
        EXPECT_EQ(call(HttpMethod::Post, "/oidc/v1/authorize", c.body).status, c.status) << c.body;
    }
    const std::string lobby = "/game-client/v1/lobbies/0b5e3c57-3f5a-4a8e-9c43-2f1d3a6b7c80";
    EXPECT_TRUE(nlohmann::json::parse(call(HttpMethod::Get, lobby).text()).at("game_server").is_null());
    const auto list = nlohmann::json::parse(call(HttpMethod::Get, "/game-client/v1/lobbies").text());
    EXPECT_EQ(list.at(0).at("is_active"), false);
    EXPECT_EQ(list.at(0).at("players").at(0).at("username"), "pilot");
    EXPECT_EQ(call(HttpMethod::Post, lobby + "/start").status, 202);
    EXPECT_EQ(nlohmann::json::parse(call(HttpMethod::Get, lobby).text()).at("game_server"),
              (nlohmann::json{{"host", "localhost"}, {"port", 4433}, {"game_token", "tok"}}));
    EXPECT_EQ(nlohmann::json::parse(call(HttpMethod::Get, "/game-client/v1/lobbies").text()).at(0).at("is_active"),
              true);
}

TEST(FakeLobbyServiceTest, LocalPlayKeepsRegisteredAccountsAndTheirLobbiesUntilTheOwnerLeaves) {
    auto service = FakeLobbyService::start();
    ASSERT_TRUE(service);
    service->script_local_play({"pilot", "pw"}, "localhost", 4433, "tok");
    HttpClientConfig config;
    config.ca_bundle.reset();
    HttpClient client(config);
    auto call = [&](HttpMethod m, const std::string& path, std::string body = {}, std::string token = {}) {
        auto builder = HttpRequestBuilder(m, service->base_url() + path);
        if (!body.empty()) builder.header("Content-Type", "application/json").body(std::move(body));
        if (!token.empty()) builder.header("Authorization", "Bearer " + token);
        client.send(std::get<HttpRequest>(builder.build()));
        const auto answers = test_support::receive_within([&] { return client.poll(); });
        EXPECT_EQ(answers.size(), 1u);
        return std::get<HttpResponse>(answers.at(0));
    };
    struct Case {
        const char* body;
        std::uint16_t status;
    };
    for (const Case& c : {Case{R"({"username":"rookie","password":"pw2"})", 201},
                          Case{R"({"username":"rookie","password":"other"})", 409},
                          Case{R"({"username":"pilot","password":"pw"})", 409}, Case{R"({"username":"x"})", 400}}) {
        EXPECT_EQ(call(HttpMethod::Post, "/oidc/v1/register", c.body).status, c.status) << c.body;
    }
    // The new account signs in with its own token and user id; the seeded one as before.
    for (const Case& c :
         {Case{R"({"username":"rookie","password":"other"})", 401}, Case{R"({"username":"x","password":"pw"})", 404}}) {
        EXPECT_EQ(call(HttpMethod::Post, "/oidc/v1/authorize", c.body).status, c.status) << c.body;
    }
    const auto rookie = nlohmann::json::parse(
        call(HttpMethod::Post, "/oidc/v1/authorize", R"({"username":"rookie","password":"pw2"})").text());
    const auto pilot = nlohmann::json::parse(
        call(HttpMethod::Post, "/oidc/v1/authorize", R"({"username":"pilot","password":"pw"})").text());
    EXPECT_EQ(pilot.at("token"), "fake-token");
    ASSERT_NE(rookie.at("token"), pilot.at("token"));
    ASSERT_NE(rookie.at("user_id"), pilot.at("user_id"));
    const std::string token = rookie.at("token");
    const std::string user = rookie.at("user_id");

    // Creating takes a signed-in account and a name.
    const std::string lobbies = "/game-client/v1/lobbies";
    EXPECT_EQ(call(HttpMethod::Post, lobbies, R"({"name":"rookies"})").status, 401);
    EXPECT_EQ(call(HttpMethod::Post, lobbies, R"({})", token).status, 400);
    const auto made = call(HttpMethod::Post, lobbies, R"({"name":"rookies"})", token);
    ASSERT_EQ(made.status, 201);
    const auto lobby = nlohmann::json::parse(made.text());
    EXPECT_EQ(lobby.at("name"), "rookies");
    EXPECT_EQ(lobby.at("owner_id"), user);
    EXPECT_EQ(lobby.at("players"), (nlohmann::json::array({{{"user_id", user}, {"username", "rookie"}}})));
    const std::string path = lobbies + "/" + lobby.at("lobby_id").get<std::string>();
    const std::string seeded = lobbies + "/0b5e3c57-3f5a-4a8e-9c43-2f1d3a6b7c80";

    // Listed after the seeded lobby and polled as itself; started, it hands over, the seeded lobby does not.
    const auto list = nlohmann::json::parse(call(HttpMethod::Get, lobbies, {}, token).text());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.at(1), lobby);
    const auto poll = [&](const std::string& p) { return nlohmann::json::parse(call(HttpMethod::Get, p).text()); };
    EXPECT_EQ(poll(path).at("lobby_id"), lobby.at("lobby_id"));
    EXPECT_TRUE(poll(path).at("game_server").is_null());
    EXPECT_EQ(call(HttpMethod::Post, path + "/start", {}, token).status, 202);
    EXPECT_EQ(poll(path).at("game_server"),
              (nlohmann::json{{"host", "localhost"}, {"port", 4433}, {"game_token", "tok"}}));
    EXPECT_TRUE(poll(seeded).at("game_server").is_null());

    // Someone else leaving keeps it; its owner leaving closes it.
    EXPECT_EQ(call(HttpMethod::Delete, path + "/players/" + pilot.at("user_id").get<std::string>()).status, 204);
    EXPECT_EQ(nlohmann::json::parse(call(HttpMethod::Get, lobbies).text()).size(), 2u);
    EXPECT_EQ(call(HttpMethod::Delete, path + "/players/" + user, {}, token).status, 204);
    EXPECT_EQ(nlohmann::json::parse(call(HttpMethod::Get, lobbies).text()).size(), 1u);
    EXPECT_EQ(call(HttpMethod::Get, path).status, 404);
    EXPECT_EQ(call(HttpMethod::Get, seeded).status, 200);
}

}  // namespace
