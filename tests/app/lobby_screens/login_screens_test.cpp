// The pre-login, sign-in, registration and connecting screens in a whole headless client against
// the fake account service, driven by keys and pointer.

#include <gtest/gtest.h>

#include "ecs/login/connect_ui.hpp"
#include "ecs/login/preauth_ui.hpp"
#include "ecs/login/register_ui.hpp"
#include "ecs/login/signin_ui.hpp"
#include "support/screen_client.hpp"

namespace {

using namespace screens_test;
namespace signin = client::ecs::login::signin_ui;
namespace reg = client::ecs::login::register_ui;

TEST(LoginScreens, SignInByKeyboardTabTypeEnter) {
    ScreenClient c;
    c.boot();
    EXPECT_EQ(c.app->world().query<const client::ecs::login::preauth_ui::PreLoginUi>().count(), 1u);
    // Enter with nothing focused does nothing; the first Tab focuses "Sign in".
    c.key(engine::KeyCode::Enter);
    EXPECT_EQ(c.state(), GameState::PreAuthentication);
    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Sign in"));
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::SignInCredentials));
    c.frames(1);
    EXPECT_EQ(c.app->world().query<const client::ecs::login::preauth_ui::PreLoginUi>().count(), 0u);
    EXPECT_FALSE(c.focused());

    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.app->world().parent_of(c.single<signin::UserNameEdit>()));
    c.type("pi.l\u00E9ot");  // the full stop and the accented letter are not user-name characters
    EXPECT_EQ(c.text_of<signin::UserNameEdit>(), "pilot");
    EXPECT_EQ(c.app->world().resource<client::resources::LoginCredentials>().username, "pilot");
    c.key(engine::KeyCode::Tab);
    c.type("s3cr\u00E9t");
    EXPECT_EQ(c.text_of<signin::PasswordEdit>(), "******");
    EXPECT_EQ(c.app->world().get<signin::Secret>(c.single<signin::PasswordEdit>())->value, "s3cr\u00E9t");
    // Typing does not reach the credentials' password; only the submit does.
    EXPECT_EQ(c.app->world().resource<client::resources::LoginCredentials>().password, "");

    c.service->script(LobbyRoute::Authorize, ScriptedAnswer::no_answer());
    c.key(engine::KeyCode::Enter);
    // The connecting screen stands while the request is sent.
    EXPECT_EQ(c.state(), GameState::SignIn);
    EXPECT_EQ(c.app->world().query<const client::ecs::login::connect_ui::ConnectUi>().count(), 1u);
    EXPECT_EQ(c.texts("Connecting...").size(), 1u);
    ASSERT_TRUE(c.wait_for_request(LobbyRoute::Authorize));
    EXPECT_EQ(c.requests_to(LobbyRoute::Authorize)[0].body, R"({"username":"pilot","password":"s3cr)"
                                                            "\u00E9"
                                                            R"(t"})");
    // The waiting state that follows shows no screen.
    ASSERT_TRUE(c.wait_for_state(GameState::AwaitSignIn));
    EXPECT_EQ(c.app->world().query<const client::ecs::login::connect_ui::ConnectUi>().count(), 0u);
}

TEST(LoginScreens, SignInByPointer) {
    ScreenClient c;
    c.boot();
    c.click(c.widget("Sign in"));
    ASSERT_TRUE(c.wait_for_state(GameState::SignInCredentials));
    c.frames(2);
    c.click(*c.app->world().parent_of(c.single<signin::UserNameEdit>()));
    c.type("ace_01");
    c.click(*c.app->world().parent_of(c.single<signin::PasswordEdit>()));
    c.type("pw");
    c.click(c.widget("Login"));
    ASSERT_TRUE(c.wait_for_state(GameState::ShowLobbies));
    const auto sent = c.requests_to(LobbyRoute::Authorize);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"username":"ace_01","password":"pw"})");
}

TEST(LoginScreens, FieldsStopAtTwentyCharactersAndStartEmptyAgain) {
    ScreenClient c;
    c.boot();
    c.click(c.widget("Sign in"));
    ASSERT_TRUE(c.wait_for_state(GameState::SignInCredentials));
    c.frames(2);
    c.click(*c.app->world().parent_of(c.single<signin::UserNameEdit>()));
    c.type("abcdefghijklmnopqrstu");
    EXPECT_EQ(c.text_of<signin::UserNameEdit>(), "abcdefghijklmnopqrst");
    c.key(engine::KeyCode::Backspace);
    EXPECT_EQ(c.text_of<signin::UserNameEdit>(), "abcdefghijklmnopqrs");
    c.key(engine::KeyCode::KeyV, "\x16");  // a control character (Ctrl+V's) is no paste
    EXPECT_EQ(c.text_of<signin::UserNameEdit>(), "abcdefghijklmnopqrs");
    c.key(engine::KeyCode::Tab);
    c.type("123456789012345678901");
    EXPECT_EQ(c.text_of<signin::PasswordEdit>(), std::string(20, '*'));
    c.key(engine::KeyCode::Backspace);
    EXPECT_EQ(c.text_of<signin::PasswordEdit>(), std::string(19, '*'));
    EXPECT_EQ(c.app->world().get<signin::Secret>(c.single<signin::PasswordEdit>())->value, "1234567890123456789");

    // Out to the settings screen and back: the form is built anew with empty fields.
    c.click(c.widget("*"));
    ASSERT_TRUE(c.wait_for_state(GameState::Settings));
    c.frames(2);
    EXPECT_FALSE(c.focused());
    c.click(c.widget("Back"));
    ASSERT_TRUE(c.wait_for_state(GameState::SignInCredentials));
    c.frames(2);
    EXPECT_EQ(c.text_of<signin::UserNameEdit>(), "");
    EXPECT_EQ(c.text_of<signin::PasswordEdit>(), "");
    EXPECT_EQ(c.app->world().get<signin::Secret>(c.single<signin::PasswordEdit>())->value, "");
    // The tab order: the fields, "Login", the settings button, then "Back".
    std::vector<engine::Entity> order;
    for (int i = 0; i < 5; ++i) {
        c.key(engine::KeyCode::Tab);
        order.push_back(c.focused().value_or(engine::Entity::null()));
    }
    EXPECT_EQ(order, (std::vector<engine::Entity>{*c.app->world().parent_of(c.single<signin::UserNameEdit>()),
                                                  *c.app->world().parent_of(c.single<signin::PasswordEdit>()),
                                                  c.widget("Login"), c.widget("*"), c.widget("Back")}));
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::PreAuthentication));
}

TEST(LoginScreens, RegisterNeedsEqualPasswordsAndReturnsToPreLogin) {
    ScreenClient c;
    c.boot();
    c.service->script(LobbyRoute::Register, ScriptedAnswer::respond(201));
    c.key(engine::KeyCode::Tab);
    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Register"));
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::RegisterCredentials));
    c.frames(2);
    EXPECT_EQ(c.texts("Password (again)").size(), 1u);
    c.key(engine::KeyCode::Tab);
    c.type("newbie");
    c.key(engine::KeyCode::Tab);
    c.type("abc");
    c.key(engine::KeyCode::Tab);
    c.type("abd");
    EXPECT_EQ(c.text_of<reg::PasswordRepeat>(), "***");
    c.key(engine::KeyCode::Enter);
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::RegisterCredentials);
    EXPECT_TRUE(c.requests_to(LobbyRoute::Register).empty());

    c.key(engine::KeyCode::Backspace);
    c.type("c");
    c.click(c.widget("Register"));
    ASSERT_TRUE(c.wait_for_state(GameState::PreAuthentication));
    const auto sent = c.requests_to(LobbyRoute::Register);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"username":"newbie","password":"abc"})");
    EXPECT_TRUE(c.wait_until([&] { return c.notified("Register successful"); }));
}

// Every refused answer shows its notification and lands on the pre-login screen.
TEST(LoginScreens, FailureAnswersNotifyAndReturnToPreLogin) {
    struct Case {
        bool registration;
        ScriptedAnswer answer;
        std::string notification;
    } cases[] = {
        {false, ScriptedAnswer::respond(401), "Login failure, invalid credentials"},
        {false, ScriptedAnswer::respond(404), "Login failure, please register first"},
        {false, ScriptedAnswer::respond(500), "Login failure, invalid response"},
        {false, ScriptedAnswer::respond(200, R"({"token":"t","user_id":"nope"})"), "Login failure, invalid response"},
        {false, ScriptedAnswer::close_connection(), "Invalid response"},
        {true, ScriptedAnswer::respond(200), "Register failure, invalid response"},
        {true, ScriptedAnswer::respond(409), "Register failure, invalid response"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.notification + (k.registration ? " (registration)" : ""));
        ScreenClient c;
        c.boot();
        c.service->script(k.registration ? LobbyRoute::Register : LobbyRoute::Authorize, k.answer);
        c.click(c.widget(k.registration ? "Register" : "Sign in"));
        ASSERT_TRUE(c.wait_for_state(k.registration ? GameState::RegisterCredentials : GameState::SignInCredentials));
        c.frames(2);
        c.key(engine::KeyCode::Tab);
        c.type("pilot");
        c.key(engine::KeyCode::Enter);
        ASSERT_TRUE(c.wait_until([&] { return c.notified(k.notification); }));
        ASSERT_TRUE(c.wait_for_state(GameState::PreAuthentication));
        c.frames(2);
        EXPECT_EQ(c.app->world().query<const client::ecs::login::preauth_ui::PreLoginUi>().count(), 1u);
    }
}

TEST(LoginScreens, ExitEndsTheClient) {
    ScreenClient c;
    c.boot();
    c.click(c.widget("Exit"));
    const auto exit = c.app->exit_requested();
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 0);
}

}  // namespace
