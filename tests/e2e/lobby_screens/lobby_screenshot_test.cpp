// Every account and lobby screen in a 1280 x 720 offscreen window, captured as a PNG beside the
// test binary: pre-login, sign-in, registration, connecting, the lobby list with rows, the create
// and join-password forms and the in-lobby screen with players and settings. Pixels are checked
// at points the layout gives: the theme background in the corners, the focus border of the
// focused widget, the panels' background and the selected choice.

#include <gtest/gtest.h>

#include <engine/render/render_plugin.hpp>

#include "ecs/lobby/create_ui.hpp"
#include "ecs/lobby/in_lobby_ui.hpp"
#include "ecs/lobby/join_password_ui.hpp"
#include "ecs/login/register_ui.hpp"
#include "ecs/login/signin_ui.hpp"
#include "support/screen_client.hpp"

namespace {

using namespace screens_test;
using Rgba = std::array<std::uint8_t, 4>;

bool near(const Rgba& a, const Rgba& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > 3) return false;
    }
    return true;
}

std::string show(const Rgba& c) {
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

struct Shots : ScreenClient {
    std::optional<engine::Image> shot;

    const client::assets::theme::Theme& theme() { return app->world().resource<client::assets::theme::Theme>(); }
    static Rgba rgb(const client::assets::theme::Srgba& c) { return c.to_color().to_srgb_u8(); }

    // Renders two more frames and captures the window as `name`.png.
    void capture(const std::string& name) {
        frames(2);
        shot = engine::capture_window(app->world());
        ASSERT_TRUE(shot.has_value());
        EXPECT_TRUE(engine::save_screenshot(app->world(), name + ".png"));
        ASSERT_EQ(shot->width(), 1280u);
        ASSERT_EQ(shot->height(), 720u);
        // The theme's background shows in the corners and below the widgets.
        EXPECT_TRUE(near(shot->pixel(1275, 715), rgb(theme().background_color))) << name;
    }
    Rgba at(float x, float y) { return shot->pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)); }

    // The 1 px border of a focused button (left) or edit field (bottom) is in the focus colour.
    void expect_focus_border(engine::Entity e) {
        const auto& node = *app->world().get<engine::ui::ComputedNode>(e);
        const bool button = app->world().has<engine::ui::Button>(e);
        const auto colour = button ? at(node.position.x + 0.5f, node.position.y + node.size.y / 2.0f)
                                   : at(node.position.x + node.size.x / 2.0f, node.position.y + node.size.y - 0.5f);
        EXPECT_TRUE(near(colour, rgb(theme().focus_color))) << show(colour);
    }
    // Some pixels of the node's box differ from `background` (it shows text).
    void expect_ink(engine::Entity e, const Rgba& background) {
        const auto& node = *app->world().get<engine::ui::ComputedNode>(e);
        int ink = 0;
        for (float y = node.position.y; y < node.position.y + node.size.y; y += 1.0f)
            for (float x = node.position.x; x < node.position.x + node.size.x; x += 1.0f)
                ink += !near(at(x, y), background);
        EXPECT_GT(ink, 20);
    }
};

TEST(LobbyScreenshots, EveryScreen) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Shots c;
    c.boot(true);
    const auto background = Shots::rgb(c.theme().background_color);

    // Pre-login with "Sign in" focused: its label centred in a 320 x 36 button at the middle.
    c.key(engine::KeyCode::Tab);
    c.capture("01_pre_login");
    const auto sign_in = c.widget("Sign in");
    c.expect_focus_border(sign_in);
    c.expect_ink(c.texts("Sign in").front(), background);
    EXPECT_NEAR(c.center(sign_in).x, 640.0f, 1.0f);

    // Sign-in form with a typed name and the password field focused.
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::SignInCredentials));
    c.frames(1);
    c.key(engine::KeyCode::Tab);
    c.type("pilot");
    c.key(engine::KeyCode::Tab);
    c.type("secret");
    c.capture("02_sign_in");
    namespace signin = client::ecs::login::signin_ui;
    c.expect_focus_border(*c.app->world().parent_of(c.single<signin::PasswordEdit>()));
    c.expect_ink(c.single<signin::UserNameEdit>(), background);
    c.expect_ink(c.single<signin::PasswordEdit>(), background);

    // The connecting screen, the one frame it stands, while the sign-in request waits.
    c.service->script(LobbyRoute::Authorize,
                      ScriptedAnswer::respond(200, R"({"token":"t","user_id":")" + kOwnId + R"("})"));
    engine::inject_key(c.app->world(), engine::KeyCode::Enter, engine::ButtonState::Pressed);
    c.frames(1);
    engine::inject_key(c.app->world(), engine::KeyCode::Enter, engine::ButtonState::Released);
    c.frames(1);
    ASSERT_EQ(c.state(), GameState::SignIn);
    auto connecting = engine::capture_window(c.app->world());
    ASSERT_TRUE(connecting);
    engine::save_screenshot(c.app->world(), "03_connecting.png");
    {
        int ink = 0;
        for (std::uint32_t y = 340; y < 380; ++y)
            for (std::uint32_t x = 540; x < 740; ++x) ink += !near(connecting->pixel(x, y), background);
        EXPECT_GT(ink, 50);
        EXPECT_TRUE(near(connecting->pixel(100, 600), background));
    }

    // The lobby list with two rows; "New Lobby" focused.
    LobbyJson alpha;
    alpha.players = {{kOtherId, "wing"}};
    LobbyJson beta;
    beta.id = kLockedId;
    beta.name = "Beta";
    beta.owner = kOwnId;
    beta.has_password = true;
    beta.is_active = true;
    c.service->script(LobbyRoute::ListLobbies,
                      ScriptedAnswer::respond(200, "[" + alpha.lobby() + "," + beta.lobby() + "]"));
    ASSERT_TRUE(c.wait_for_state(GameState::ShowLobbies));
    ASSERT_TRUE(c.wait_until([&] { return c.texts("Alpha (1 players, open)").size() == 1; }));
    c.key(engine::KeyCode::Tab);
    c.capture("05_lobby_list");
    c.expect_focus_border(c.widget("New Lobby"));
    const auto row = c.widget("Alpha (1 players, open)");
    c.expect_ink(c.texts("Alpha (1 players, open)").front(), background);
    EXPECT_NEAR(c.center(row).x, 640.0f, 1.0f);
    EXPECT_EQ(c.app->world().get<engine::ui::ComputedNode>(row)->size.x, 320.0f);

    // The join-password form with three typed characters.
    c.click(c.widget("Beta (0 players, locked, active, yours)"));
    ASSERT_TRUE(c.wait_for_state(GameState::JoinLobbyPassword));
    c.frames(1);
    c.key(engine::KeyCode::Tab);
    c.type("abc");
    c.capture("07_join_password");
    namespace join = client::ecs::lobby::join_password_ui;
    c.expect_focus_border(*c.app->world().parent_of(c.single<join::PasswordText>()));
    EXPECT_EQ(c.text_of<join::PasswordText>(), "***");
    c.click(c.widget("Back"));
    ASSERT_TRUE(c.wait_for_state(GameState::ShowLobbies));
    c.frames(2);

    // The create form with a name typed.
    LobbyJson mine;
    mine.name = "Mine";
    mine.owner = kOwnId;
    mine.players = {{kOwnId, "pilot"}, {kOtherId, "wing"}};
    c.service->script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, mine.lobby()));
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, mine.payload()));
    c.click(c.widget("New Lobby"));
    ASSERT_TRUE(c.wait_for_state(GameState::CreateLobby));
    c.frames(1);
    c.key(engine::KeyCode::Tab);
    c.type("Mine");
    c.capture("06_create_lobby");
    namespace create = client::ecs::lobby::create_ui;
    c.expect_focus_border(*c.app->world().parent_of(c.single<create::LobbyNameEdit>()));
    c.expect_ink(c.single<create::LobbyNameEdit>(), background);

    // The in-lobby screen of the owner with two players, "Start" focused.
    c.click(c.widget("Create"));
    ASSERT_TRUE(c.wait_for_state(GameState::InLobby));
    c.frames(2);
    c.key(engine::KeyCode::Tab);
    c.capture("08_in_lobby");
    c.expect_focus_border(c.widget("Start"));
    const auto panel = Shots::rgb(c.theme().text_box_background_color);
    // The two columns of the hand-computed layout: 438 px each from x = 192 and x = 650, from y = 147.
    EXPECT_TRUE(near(c.at(196, 500), panel)) << show(c.at(196, 500));
    EXPECT_TRUE(near(c.at(1084, 500), panel)) << show(c.at(1084, 500));
    EXPECT_TRUE(near(c.at(640, 300), background)) << show(c.at(640, 300));  // the 20 px gap
    // The selected mode and team choices show the pressed colour above their labels.
    namespace in_lobby = client::ecs::lobby::in_lobby_ui;
    for (auto [e, choice, node] :
         c.app->world().query<engine::Entity, const in_lobby::SettingChoice, const engine::ui::ComputedNode>()) {
        const bool selected = (choice.setting == 0 && choice.value == 0) || (choice.setting == 1 && choice.value == 2);
        const auto inside = c.at(node.position.x + node.size.x / 2, node.position.y + 3);
        EXPECT_TRUE(near(inside, selected ? Shots::rgb(c.theme().button_pressed_color) : panel)) << show(inside);
    }
    c.expect_ink(c.texts("pilot (owner)").front(), panel);
    c.expect_ink(c.texts("Waiting for start").front(), background);
}

TEST(LobbyScreenshots, RegistrationForm) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Shots c;
    c.boot(true);
    c.click(c.widget("Register"));
    ASSERT_TRUE(c.wait_for_state(GameState::RegisterCredentials));
    c.frames(1);
    c.key(engine::KeyCode::Tab);
    c.type("newbie");
    c.key(engine::KeyCode::Tab);
    c.type("pw");
    c.key(engine::KeyCode::Tab);
    c.type("pw");
    c.capture("04_register");
    namespace reg = client::ecs::login::register_ui;
    c.expect_focus_border(*c.app->world().parent_of(c.single<reg::PasswordRepeat>()));
    c.expect_ink(c.single<reg::UserNameEdit>(), Shots::rgb(c.theme().background_color));
}

}  // namespace
