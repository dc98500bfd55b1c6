// Sign-in and registration against the fake account service: the exact requests, every answer, the 60 s
// time-out, and answers that belong to no outstanding request.

#include "lobby_client.hpp"

namespace {

using namespace lobby_test;
using client::resources::LoginCredentials;

std::string token_json(const std::string& token = kToken) {
    return R"({"token":")" + token + R"(","user_id":")" + kUser + R"("})";
}

void fill(LobbyClient& c, const std::string& user, const std::string& password) {
    c.world().resource_mut<LoginCredentials>().get() = {user, password};
}

const LoginCredentials& credentials(LobbyClient& c) {
    return c.world().resource<LoginCredentials>();
}

class SignIn : public ::testing::TestWithParam<bool> {};

TEST_P(SignIn, SendsExactlyTheRequestAndASuccessLeadsToTheLobbyList) {
    LobbyClient c(LobbyClient::Options::https(GetParam()));
    c.service->script(LobbyRoute::Authorize, ScriptedAnswer::respond(200, token_json()));
    c.service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
    fill(c, "ann", "pa\"ss");
    c.go(GameState::SignIn);
    c.frame();  // the request's system asks for the waiting state, which comes the next frame
    EXPECT_EQ(c.state(), GameState::AwaitSignIn);
    ASSERT_TRUE(c.until_state(GameState::ShowLobbies));
    EXPECT_TRUE(c.log.contains(engine::log::Level::Info, "Trying to login at " + c.base_url));

    ASSERT_TRUE(c.service->wait_for_requests(2, std::chrono::seconds(10)));
    const auto recorded = c.service->requests();
    const auto& r = recorded[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/oidc/v1/authorize");
    EXPECT_EQ(r.body, R"({"username":"ann","password":"pa\"ss"})");
    std::vector<std::string> names;
    for (const auto& [name, value] : r.headers) names.push_back(name);
    EXPECT_THAT(names, ::testing::UnorderedElementsAre("Host", "Content-Type", "Content-Length"));
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_FALSE(r.header("Authorization"));

    EXPECT_EQ(c.world().resource<client::resources::LobbyToken>().token, kToken);
    EXPECT_EQ(c.world().resource<client::resources::OwnUserId>().id, uuid(kUser));
    EXPECT_EQ(credentials(c).username, "ann");
    EXPECT_EQ(credentials(c).password, "");
    // The list is asked for at once, with the new token.
    EXPECT_EQ(recorded[1].path, "/game-client/v1/lobbies");
    EXPECT_EQ(recorded[1].header("Authorization"), "Bearer " + kToken);
    EXPECT_FALSE(c.world().has_resource<client::ecs::login::AuthorizationRequestTimer>());
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, SignIn, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

struct AnswerCase {
    const char* name;
    int status;
    std::string body;
    std::string log;
    std::string notification;
};

class SignInAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(SignInAnswer, FailsBackToThePreLoginScreenWithThePasswordGone) {
    const AnswerCase& a = GetParam();
    LobbyClient c;
    c.service->script(LobbyRoute::Authorize, ScriptedAnswer::respond(a.status, a.body));
    fill(c, "ann", "secret");
    c.go(GameState::SignIn);
    ASSERT_TRUE(c.until_state(GameState::PreAuthentication));
    EXPECT_TRUE(c.log.contains(engine::log::Level::Warn, a.log)) << a.log;
    EXPECT_TRUE(c.has_notification(a.notification, true));
    EXPECT_FALSE(c.world().has_resource<client::resources::LobbyToken>());
    EXPECT_EQ(c.world().resource<client::resources::OwnUserId>().id, client::Uuid{});
    EXPECT_EQ(credentials(c).password, "");
    EXPECT_EQ(credentials(c).username, "ann");
    EXPECT_FALSE(c.log.contains_fragment("secret"));
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, SignInAnswer,
    ::testing::Values(
        AnswerCase{"NotFound", 404, "", "Invalid user", "Login failure, please register first"},
        AnswerCase{"Unauthorized", 401, "", "Invalid credentials", "Login failure, invalid credentials"},
        AnswerCase{"ServerError", 500, "", "Failed to receive successful token response: 500 Internal Server Error",
                   "Login failure, invalid response"},
        AnswerCase{"DuplicateToken", 200, R"({"token":"secret","token":"secret","user_id":")" + kUser + "\"}",
                   "Failed to parse token response: duplicate field `token`", "Login failure, invalid response"},
        AnswerCase{"UserIdNotAUuid", 200, R"({"token":"secret","user_id":"secret"})",
                   "Failed to parse token response: UUID parsing failed: invalid length: expected 36 characters, "
                   "found 6",
                   "Login failure, invalid response"},
        AnswerCase{"TrailingBytes", 200, token_json("secret") + "x",
                   "Failed to parse token response: invalid JSON at byte 68", "Login failure, invalid response"}),
    [](const auto& info) { return info.param.name; });

TEST(Register, OnlyA201SucceedsAndNeitherSignsIn) {
    struct Case {
        int status;
        std::string notification;
        bool is_error;
    };
    for (const Case& k :
         {Case{201, "Register successful", false}, Case{200, "Register failure, invalid response", true}}) {
        LobbyClient c;
        c.service->script(LobbyRoute::Register, ScriptedAnswer::respond(k.status, "{}"));
        fill(c, "bob", "pw");
        c.go(GameState::Register);
        c.frame();
        EXPECT_EQ(c.state(), GameState::AwaitRegister);
        ASSERT_TRUE(c.until_state(GameState::PreAuthentication));
        EXPECT_TRUE(c.has_notification(k.notification, k.is_error)) << k.status;
        EXPECT_FALSE(c.world().has_resource<client::resources::LobbyToken>());
        EXPECT_EQ(credentials(c).password, "");
        const auto recorded = c.service->requests();
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].method, "POST");
        EXPECT_EQ(recorded[0].path, "/oidc/v1/register");
        EXPECT_EQ(recorded[0].body, R"({"username":"bob","password":"pw"})");
        EXPECT_TRUE(c.log.contains(engine::log::Level::Info, "Trying to register at " + c.base_url));
    }
}

TEST(SignInTimeout, EndsAfterSixtySecondsOfGameTimeAndForgetsThePassword) {
    for (const GameState start : {GameState::SignIn, GameState::Register}) {
        LobbyClient c;
        c.service->script(LobbyRoute::Authorize, ScriptedAnswer::no_answer());
        c.service->script(LobbyRoute::Register, ScriptedAnswer::no_answer());
        fill(c, "ann", "secret");
        c.go(start);
        const GameState waiting = start == GameState::SignIn ? GameState::AwaitSignIn : GameState::AwaitRegister;
        const std::string text = start == GameState::SignIn ? "Login timeout" : "Register timeout";
        c.advance(59.5);
        EXPECT_EQ(c.state(), waiting);
        c.advance(0.5);
        c.frame();
        EXPECT_EQ(c.state(), GameState::PreAuthentication);
        EXPECT_TRUE(c.log.contains(engine::log::Level::Warn, text));
        EXPECT_TRUE(c.has_notification(text, true));
        EXPECT_EQ(credentials(c).password, "");
        c.service->stop();
    }
}

// User A's sign-in times out; A's answer arrives while B's sign-in waits. It must not sign B in as A.
TEST(SignInLateAnswer, IsNotCreditedToTheNextSignIn) {
    LobbyClient c;
    c.service->script_once(LobbyRoute::Authorize, ScriptedAnswer::held(200, token_json("token-of-a")));
    c.service->script(LobbyRoute::Authorize, ScriptedAnswer::no_answer());
    fill(c, "a", "pa");
    c.go(GameState::SignIn);
    c.advance(60.25);
    ASSERT_EQ(c.state(), GameState::PreAuthentication);
    fill(c, "b", "pb");
    c.go(GameState::SignIn);
    c.frame();
    ASSERT_EQ(c.state(), GameState::AwaitSignIn);
    ASSERT_TRUE(c.service->wait_for_requests(2, std::chrono::seconds(5)));
    c.service->release_held();  // A's answer comes back in B's wait
    ASSERT_TRUE(c.until([&] { return c.log.contains_fragment("Dropping account answer"); }));
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::AwaitSignIn);
    EXPECT_FALSE(c.world().has_resource<client::resources::LobbyToken>());
    c.service->stop();
}

TEST(SignInTransportError, FallsBackAndForgetsThePassword) {
    LobbyClient c;
    c.service->script(LobbyRoute::Authorize, ScriptedAnswer::close_connection());
    fill(c, "ann", "secret");
    c.go(GameState::SignIn);
    ASSERT_TRUE(c.until_state(GameState::PreAuthentication));
    EXPECT_TRUE(c.log.contains_fragment("HTTP response error: "));
    EXPECT_TRUE(c.has_notification("Invalid response", true));
    EXPECT_EQ(credentials(c).password, "");
}

// A base address the HTTP client refuses must not leave the player on the connecting screen.
TEST(SignInUnsendable, NotifiesAndFallsBack) {
    LobbyClient c(LobbyClient::Options::at("lobby.example:8080"));
    fill(c, "ann", "secret");
    c.go(GameState::SignIn);
    c.frame();
    EXPECT_EQ(c.state(), GameState::PreAuthentication);
    EXPECT_TRUE(
        c.log.contains(engine::log::Level::Warn,
                       "Failed o create http request: unsupported URL scheme: lobby.example:8080/oidc/v1/authorize"));
    EXPECT_TRUE(c.has_notification("Login failure, invalid request", true));
    EXPECT_TRUE(c.requests.empty());
    EXPECT_EQ(credentials(c).password, "");
}

}  // namespace
