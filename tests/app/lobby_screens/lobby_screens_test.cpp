// The lobby list, the create and join-password forms and the in-lobby screen in a whole headless
// client against the fake lobby service, driven by keys and pointer.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/ui/slider.hpp>

#include "ecs/lobby/create_ui.hpp"
#include "ecs/lobby/in_lobby_ui.hpp"
#include "ecs/lobby/join_password_ui.hpp"
#include "ecs/lobby/lobbies_ui.hpp"
#include "ecs/lobby/requests.hpp"
#include "support/screen_client.hpp"

namespace {

using namespace screens_test;
namespace lobbies = client::ecs::lobby::lobbies_ui;
namespace in_lobby = client::ecs::lobby::in_lobby_ui;
namespace join = client::ecs::lobby::join_password_ui;

const std::string kSettings30 =
    R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})";

LobbyJson open_lobby() {
    LobbyJson l;
    l.players = {{kOtherId, "wing"}};
    return l;
}

LobbyJson locked_own_lobby() {
    LobbyJson l;
    l.id = kLockedId;
    l.name = "Beta";
    l.owner = kOwnId;
    l.has_password = true;
    l.is_active = true;
    return l;
}

// The lobby the player owns, with the player and one other.
LobbyJson own_lobby() {
    LobbyJson l;
    l.name = "Mine";
    l.owner = kOwnId;
    l.players = {{kOwnId, "pilot"}, {kOtherId, "wing"}};
    return l;
}

struct LobbyScreens : ScreenClient {
    void list(const std::vector<LobbyJson>& lobbies) {
        std::string body = "[";
        for (const auto& l : lobbies) body += (body.size() > 1 ? "," : "") + l.lobby();
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, body + "]"));
    }

    void signed_in_with(const std::vector<LobbyJson>& lobbies) {
        boot();
        list(lobbies);
        sign_in();
        ASSERT_TRUE(wait_until([&] { return row_texts().size() == lobbies.size(); }));
    }

    std::vector<std::string> row_texts() {
        std::vector<std::string> out;
        for (auto row : app->world().children_of(single<lobbies::LobbyList>())) {
            for (const auto& t : child_texts(row)) out.push_back(t);
        }
        return out;
    }

    // Into a lobby the player owns through "New Lobby" and "Create".
    void in_own_lobby(const LobbyJson& lobby) {
        signed_in_with({});
        service->script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, lobby.lobby()));
        service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, lobby.payload()));
        service->script(LobbyRoute::UpdateSettings, ScriptedAnswer::respond(204));
        click(widget("New Lobby"));
        ASSERT_TRUE(wait_for_state(GameState::CreateLobby));
        frames(2);
        click(*app->world().parent_of(single<client::ecs::lobby::create_ui::LobbyNameEdit>()));
        type(lobby.name);
        click(widget("Create"));
        ASSERT_TRUE(wait_for_state(GameState::InLobby));
        frames(2);
    }

    engine::Entity choice(std::uint8_t setting, std::uint8_t value) {
        for (auto [e, c] : app->world().query<engine::Entity, const in_lobby::SettingChoice>()) {
            if (c.setting == setting && c.value == value) return e;
        }
        ADD_FAILURE() << "no choice " << int(setting) << "/" << int(value);
        return engine::Entity::null();
    }
    engine::Color background(engine::Entity e) { return app->world().get<engine::ui::BackgroundColor>(e)->color; }
    // The colour a widget rests in (shown once the pointer is off it).
    engine::Color resting(engine::Entity e) { return app->world().get<client::ui::HoverEffect>(e)->color; }
    const client::assets::theme::Theme& theme() { return app->world().resource<client::assets::theme::Theme>(); }

    // Settings requests answered so far (each waits for its answer before the next click).
    std::vector<std::string> settings_bodies() {
        std::vector<std::string> out;
        for (auto& r : requests_to(LobbyRoute::UpdateSettings)) out.push_back(r.body);
        return out;
    }
};

TEST(LobbyScreens, ListRowsReadNamePlayersLockActiveAndOwnership) {
    LobbyScreens c;
    c.signed_in_with({open_lobby(), locked_own_lobby()});
    EXPECT_EQ(c.row_texts(),
              (std::vector<std::string>{"Alpha (1 players, open)", "Beta (0 players, locked, active, yours)"}));
    EXPECT_EQ(c.texts("Lobbies").size(), 1u);
    c.key(engine::KeyCode::Enter);
    c.frames(2);
    EXPECT_EQ(c.state(), GameState::ShowLobbies);
    EXPECT_TRUE(c.requests_to(LobbyRoute::JoinLobby).empty());
    // Rows are not in the tab order: Tab visits "New Lobby", the settings button, "Exit".
    std::vector<engine::Entity> order;
    for (int i = 0; i < 3; ++i) {
        c.key(engine::KeyCode::Tab);
        order.push_back(c.focused().value_or(engine::Entity::null()));
    }
    EXPECT_EQ(order, (std::vector<engine::Entity>{c.widget("New Lobby"), c.widget("*"), c.widget("Exit")}));

    // A changed list rebuilds the rows in the new order.
    auto renamed = open_lobby();
    renamed.name = "Gamma";
    c.list({locked_own_lobby(), renamed});
    ASSERT_TRUE(c.wait_until([&] { return !c.row_texts().empty() && c.row_texts()[0].rfind("Beta", 0) == 0; },
                             std::chrono::seconds(15)));
    EXPECT_EQ(c.row_texts(),
              (std::vector<std::string>{"Beta (0 players, locked, active, yours)", "Gamma (1 players, open)"}));
}

TEST(LobbyScreens, JoinAnOpenLobbyByItsRow) {
    LobbyScreens c;
    c.signed_in_with({open_lobby()});
    c.service->script(LobbyRoute::JoinLobby, ScriptedAnswer::respond(200));
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, open_lobby().payload()));
    c.click(c.widget("Alpha (1 players, open)"));
    ASSERT_TRUE(c.wait_for_state(GameState::InLobby));
    const auto joins = c.requests_to(LobbyRoute::JoinLobby);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].path, "/game-client/v1/lobbies/" + kLobbyId + "/players");
    EXPECT_EQ(joins[0].body, "{}");

    // The first poll fills the screen: a player who is not the owner sees greyed choices and no Start.
    ASSERT_TRUE(c.wait_until([&] { return c.texts("wing (owner)").size() == 1; }));
    EXPECT_EQ(c.texts("Alpha").size(), 1u);
    EXPECT_EQ(c.texts("Players (1)").size(), 1u);
    EXPECT_EQ(c.texts("Waiting for start").size(), 1u);
    EXPECT_EQ(c.texts("30 min").size(), 1u);
    EXPECT_TRUE(c.texts("Start").empty());
    EXPECT_TRUE(c.app->world().query<const in_lobby::StarbaseMinutesSlider>().is_empty());
    const auto tournament = c.choice(0, 1);
    const auto label = c.app->world().children_of(tournament).at(0);
    EXPECT_EQ(c.app->world().get<engine::ui::TextColor>(label)->color, c.theme().neutral_color.to_color());
    c.click(tournament);
    c.frames(5);
    EXPECT_TRUE(c.requests_to(LobbyRoute::UpdateSettings).empty());
}

TEST(LobbyScreens, JoinALockedLobbyThroughThePasswordForm) {
    LobbyScreens c;
    auto locked = locked_own_lobby();
    locked.owner = kOtherId;
    c.signed_in_with({locked});
    c.service->script(LobbyRoute::JoinLobby, ScriptedAnswer::respond(202));
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, locked.payload()));
    c.click(c.widget("Beta (0 players, locked, active)"));
    ASSERT_TRUE(c.wait_for_state(GameState::JoinLobbyPassword));
    c.frames(2);
    EXPECT_TRUE(c.requests_to(LobbyRoute::JoinLobby).empty());
    EXPECT_EQ(c.texts("Enter Lobby Password").size(), 1u);

    c.key(engine::KeyCode::Tab);
    c.type("open sesame!");
    EXPECT_EQ(c.text_of<join::PasswordText>(), std::string(12, '*'));
    EXPECT_EQ(c.app->world().resource<join::JoinPassword>().value, "open sesame!");
    // Enter in the field does not submit.
    c.key(engine::KeyCode::Enter);
    c.frames(2);
    EXPECT_EQ(c.state(), GameState::JoinLobbyPassword);
    c.key(engine::KeyCode::Backspace);
    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Join"));
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::InLobby));
    const auto joins = c.requests_to(LobbyRoute::JoinLobby);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].path, "/game-client/v1/lobbies/" + kLockedId + "/players");
    EXPECT_EQ(joins[0].body, R"({"password":"open sesame"})");
    // The typed password does not outlive the form.
    EXPECT_EQ(c.app->world().resource<join::JoinPassword>().value, "");
    // A lobby without players: an empty list under a count of 0.
    c.frames(2);
    EXPECT_EQ(c.texts("Players (0)").size(), 1u);
    EXPECT_TRUE(c.app->world().children_of(c.single<in_lobby::PlayerList>()).empty());
}

TEST(LobbyScreens, CreateALobbyWithAUnicodeName) {
    LobbyScreens c;
    c.signed_in_with({});
    auto lobby = own_lobby();
    c.service->script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, lobby.lobby()));
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, lobby.payload()));
    c.key(engine::KeyCode::Tab);
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::CreateLobby));
    c.frames(2);
    c.key(engine::KeyCode::Tab);
    c.key(engine::KeyCode::Backspace);
    EXPECT_EQ(c.app->world().resource<client::resources::LobbyContext>().name, "");
    // Blank names create nothing.
    c.type("   ");
    c.key(engine::KeyCode::Tab);
    c.key(engine::KeyCode::Enter);
    c.frames(3);
    EXPECT_EQ(c.state(), GameState::CreateLobby);
    c.key(engine::KeyCode::Tab);  // wraps past "Back" to the name field
    c.key(engine::KeyCode::Tab);
    c.type(" Zw\u00F6lf-\u216B_\u00B2!.");
    namespace create = client::ecs::lobby::create_ui;
    EXPECT_EQ(c.text_of<create::LobbyNameEdit>(), "    Zw\u00F6lf-\u216B_\u00B2");
    EXPECT_EQ(c.app->world().resource<client::resources::LobbyContext>().name, "    Zw\u00F6lf-\u216B_\u00B2");
    c.type(std::string(40, 'x'));
    EXPECT_EQ(client::ui::text_edit::char_count(c.text_of<create::LobbyNameEdit>()), 30u);
    c.click(c.widget("Create"));
    ASSERT_TRUE(c.wait_for_state(GameState::InLobby));
    const auto creates = c.requests_to(LobbyRoute::CreateLobby);
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].body, R"({"name":"    Zw)"
                               "\u00F6"
                               R"(lf-)"
                               "\u216B"
                               R"(_)"
                               "\u00B2" +
                                   std::string(17, 'x') + R"("})");
    c.frames(2);
    EXPECT_EQ(c.texts("Mine").size(), 1u);
    EXPECT_EQ(c.texts("pilot (owner)").size(), 1u);
    EXPECT_EQ(c.texts("wing").size(), 1u);
    EXPECT_EQ(c.texts("Players (2)").size(), 1u);
    EXPECT_EQ(c.texts("Leaving closes the lobby").size(), 1u);
}

TEST(LobbyScreens, OwnerChangesModeAndTeamsByClick) {
    LobbyScreens c;
    c.in_own_lobby(own_lobby());
    const auto playground = c.choice(0, 0);
    EXPECT_EQ(c.background(playground), c.theme().button_pressed_color.to_color());
    // The selected mode sends nothing.
    c.click(playground);
    c.frames(3);
    EXPECT_TRUE(c.settings_bodies().empty());

    c.click(c.choice(0, 1));
    ASSERT_TRUE(c.wait_for_request(LobbyRoute::UpdateSettings));
    EXPECT_EQ(c.settings_bodies()[0],
              R"({"mode":"tournament","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})");
    const auto put = c.requests_to(LobbyRoute::UpdateSettings)[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/game-client/v1/lobbies/" + kLobbyId + "/settings");
    // Shown selected at once (in the hover colour while the pointer stays on it).
    EXPECT_EQ(c.resting(c.choice(0, 1)), c.theme().button_pressed_color.to_color());
    EXPECT_EQ(c.background(c.choice(0, 0)), engine::Color::none());
    using client::ecs::lobby::PendingRequest;
    ASSERT_TRUE(c.wait_until([&] { return c.app->world().resource<PendingRequest>() == PendingRequest::None; }));

    // "Start" has the focus when a choice rebuilds the content: afterwards nothing has it. A second
    // click while the first settings request waits for its answer is ignored.
    c.key(engine::KeyCode::Tab);
    ASSERT_EQ(c.focused(), c.widget("Start"));
    c.service->script_once(LobbyRoute::UpdateSettings, ScriptedAnswer::held(204));
    c.click(c.choice(1, 4));
    ASSERT_TRUE(c.wait_for_request(LobbyRoute::UpdateSettings, 2));
    EXPECT_EQ(c.settings_bodies()[1],
              R"({"mode":"tournament","teams":4,"min_players_per_team":1,"starbase_build_minutes":30})");
    EXPECT_EQ(c.resting(c.choice(1, 4)), c.theme().button_pressed_color.to_color());
    EXPECT_FALSE(c.focused());
    c.click(c.choice(1, 2));
    c.frames(10);
    EXPECT_EQ(c.settings_bodies().size(), 2u);
    c.service->release_held();
    EXPECT_EQ(c.resting(c.choice(1, 4)), c.theme().button_pressed_color.to_color());
    EXPECT_EQ(c.resting(c.choice(1, 2)), engine::Color::none());
    EXPECT_EQ(c.state(), GameState::InLobby);
}

// Minutes from a slider value: clamped to 0..1, times 60, halves away from zero.
TEST(LobbyScreens, SliderMinutesRoundHalvesAwayFromZero) {
    struct Case {
        float value;
        unsigned minutes;
    } cases[] = {{0.0f, 0}, {0.125f, 8}, {0.5f, 30}, {0.7499f, 45}, {1.0f, 60}, {1.5f, 60}, {-0.2f, 0}, {NAN, 0}};
    for (const auto& k : cases) EXPECT_EQ(in_lobby::slider_minutes(k.value), k.minutes) << k.value;
    EXPECT_EQ(in_lobby::minutes_text(90), "90 min");
}

// A drag that ends on the current minutes sends nothing.
TEST(LobbyScreens, SliderReleasedOnTheCurrentMinutesSendsNothing) {
    LobbyScreens c;
    c.in_own_lobby(own_lobby());
    auto& world = c.app->world();
    const auto slider = c.single<in_lobby::StarbaseMinutesSlider>();
    engine::Entity thumb = engine::Entity::null();
    for (auto e : world.descendants_of(slider)) {
        if (world.has<engine::ui::SliderThumb>(e)) thumb = e;
    }
    const auto from = c.center(thumb);
    engine::inject_cursor(world, from);
    c.frames(1);
    engine::inject_mouse_button(world, engine::MouseButton::Left, engine::ButtonState::Pressed);
    c.frames(1);
    engine::inject_cursor(world, engine::Vec2{from.x + 30.0f, from.y});
    c.frames(1);
    EXPECT_NE(c.text_of<in_lobby::MinutesLabel>(), "30 min");
    engine::inject_cursor(world, engine::Vec2{from.x + 1.0f, from.y});
    c.frames(1);
    engine::inject_mouse_button(world, engine::MouseButton::Left, engine::ButtonState::Released);
    c.frames(20);
    EXPECT_EQ(c.text_of<in_lobby::MinutesLabel>(), "30 min");
    EXPECT_TRUE(c.settings_bodies().empty());
}

// A drag sends one request with its final value, also when a poll answer changes the lobby in
// the middle of it: the rebuild waits for the release.
TEST(LobbyScreens, SliderDragAcrossAPollSendsOneRequestWithTheFinalValue) {
    LobbyScreens c;
    const auto lobby = own_lobby();
    c.in_own_lobby(lobby);
    auto joined = lobby;
    joined.players.emplace_back("11111111-2222-4333-8444-555555555555", "late");
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, joined.payload()));

    auto& world = c.app->world();
    const auto slider = c.single<in_lobby::StarbaseMinutesSlider>();
    engine::Entity thumb = engine::Entity::null();
    for (auto e : world.descendants_of(slider)) {
        if (world.has<engine::ui::SliderThumb>(e)) thumb = e;
    }
    const auto from = c.center(thumb);
    const float track = world.get<engine::ui::ComputedNode>(slider)->size.x - 24.0f;
    engine::inject_cursor(world, from);
    c.frames(1);
    engine::inject_mouse_button(world, engine::MouseButton::Left, engine::ButtonState::Pressed);
    c.frames(1);
    engine::inject_cursor(world, engine::Vec2{from.x + track / 4.0f, from.y});  // 30 -> 45 minutes
    c.frames(1);
    EXPECT_EQ(c.text_of<in_lobby::MinutesLabel>(), "45 min");
    // Hold the thumb until a poll answer with a new player has arrived.
    const auto polls = c.requests_to(LobbyRoute::PollLobby).size();
    ASSERT_TRUE(c.wait_until([&] {
        return c.requests_to(LobbyRoute::PollLobby).size() > polls &&
               world.resource<client::resources::LobbyContext>().players.size() == 3;
    }));
    c.frames(2);
    EXPECT_TRUE(world.is_alive(slider));
    EXPECT_TRUE(c.texts("late").empty());
    engine::inject_cursor(world, engine::Vec2{from.x + track / 3.0f, from.y});  // 50 minutes
    c.frames(1);
    EXPECT_EQ(c.text_of<in_lobby::MinutesLabel>(), "50 min");
    EXPECT_TRUE(c.settings_bodies().empty());
    engine::inject_mouse_button(world, engine::MouseButton::Left, engine::ButtonState::Released);
    c.frames(2);
    ASSERT_TRUE(c.wait_for_request(LobbyRoute::UpdateSettings));
    c.frames(10);
    EXPECT_EQ(c.settings_bodies(),
              (std::vector<std::string>{
                  R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":50})"}));
    // The postponed rebuild shows the new player.
    EXPECT_EQ(c.texts("late").size(), 1u);
    EXPECT_EQ(c.texts("Players (3)").size(), 1u);
}

TEST(LobbyScreens, SliderAboveSixtyMinutesStandsAtTheEndAndShowsTheMinutes) {
    LobbyScreens c;
    auto lobby = own_lobby();
    lobby.settings = R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":90})";
    c.in_own_lobby(lobby);
    const auto slider = c.single<in_lobby::StarbaseMinutesSlider>();
    EXPECT_FLOAT_EQ(c.app->world().get<engine::ui::SliderValue>(slider)->value, 1.0f);
    c.frames(3);
    EXPECT_EQ(c.text_of<in_lobby::MinutesLabel>(), "90 min");
}

TEST(LobbyScreens, StartThenLeave) {
    LobbyScreens c;
    c.in_own_lobby(own_lobby());
    auto waiting = own_lobby();
    waiting.waiting = true;
    c.service->script(LobbyRoute::StartLobby, ScriptedAnswer::respond(202));
    c.service->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, waiting.payload()));
    c.service->script(LobbyRoute::LeaveLobby, ScriptedAnswer::respond(204));
    // "Start" is first in the tab order, before "Leave".
    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Start"));
    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Leave"));
    c.click(c.widget("Start"));
    ASSERT_TRUE(c.wait_for_request(LobbyRoute::StartLobby));
    EXPECT_EQ(c.requests_to(LobbyRoute::StartLobby)[0].path, "/game-client/v1/lobbies/" + kLobbyId + "/start");
    ASSERT_TRUE(c.wait_for_state(GameState::InLobby));
    c.frames(2);
    EXPECT_EQ(c.texts("Waiting for a free game server...").size(), 1u);
    EXPECT_TRUE(c.texts("Start").empty());
    EXPECT_TRUE(c.app->world().query<const in_lobby::StarbaseMinutesSlider>().is_empty());
    EXPECT_EQ(c.texts("30 min").size(), 1u);
    EXPECT_EQ(c.texts("Leaving closes the lobby").size(), 1u);

    c.key(engine::KeyCode::Tab);
    EXPECT_EQ(c.focused(), c.widget("Leave"));
    c.key(engine::KeyCode::Enter);
    ASSERT_TRUE(c.wait_for_state(GameState::ShowLobbies));
    const auto leaves = c.requests_to(LobbyRoute::LeaveLobby);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].method, "DELETE");
    EXPECT_EQ(leaves[0].path, "/game-client/v1/lobbies/" + kLobbyId + "/players/" + kOwnId);
    EXPECT_TRUE(c.wait_until([&] { return c.notified("Left lobby"); }));
}

// Every refused answer shows its notification and lands where the flow goes on.
TEST(LobbyScreens, FailureAnswersNotifyAndLand) {
    enum class Step { JoinOpen, Create, Start, Settings, Leave, Poll };
    struct Case {
        Step step;
        LobbyRoute route;
        ScriptedAnswer answer;
        std::string notification;
        GameState lands;
    } cases[] = {
        {Step::JoinOpen, LobbyRoute::JoinLobby, ScriptedAnswer::respond(403),
         "Failed to join lobby: wrong password or lobby full", GameState::ShowLobbies},
        {Step::JoinOpen, LobbyRoute::JoinLobby, ScriptedAnswer::respond(500), "Failed to join lobby",
         GameState::ShowLobbies},
        {Step::Create, LobbyRoute::CreateLobby, ScriptedAnswer::respond(500), "Failed to create lobby",
         GameState::ShowLobbies},
        {Step::Create, LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, "{}"), "Failed to enter created lobby",
         GameState::ShowLobbies},
        {Step::Start, LobbyRoute::StartLobby, ScriptedAnswer::respond(403), "Only the lobby owner can start the game",
         GameState::InLobby},
        {Step::Start, LobbyRoute::StartLobby, ScriptedAnswer::respond(500), "Failed to start lobby",
         GameState::InLobby},
        {Step::Settings, LobbyRoute::UpdateSettings, ScriptedAnswer::respond(409),
         "The settings cannot be changed after the start", GameState::InLobby},
        {Step::Settings, LobbyRoute::UpdateSettings, ScriptedAnswer::respond(403),
         "Only the lobby owner can change the settings", GameState::InLobby},
        {Step::Settings, LobbyRoute::UpdateSettings, ScriptedAnswer::respond(500), "Failed to change the settings",
         GameState::InLobby},
        {Step::Leave, LobbyRoute::LeaveLobby, ScriptedAnswer::respond(500), "Failed to leave lobby",
         GameState::ShowLobbies},
        {Step::Poll, LobbyRoute::PollLobby, ScriptedAnswer::respond(404), "Lobby was closed", GameState::ShowLobbies},
        {Step::Leave, LobbyRoute::LeaveLobby, ScriptedAnswer::close_connection(), "Connection error",
         GameState::ShowLobbies},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.notification);
        LobbyScreens c;
        if (k.step == Step::JoinOpen) {
            c.signed_in_with({open_lobby()});
            c.service->script(k.route, k.answer);
            c.click(c.widget("Alpha (1 players, open)"));
        } else {
            if (k.step == Step::Create) {
                c.signed_in_with({});
                c.service->script(k.route, k.answer);
                c.click(c.widget("New Lobby"));
                ASSERT_TRUE(c.wait_for_state(GameState::CreateLobby));
                c.frames(2);
                c.key(engine::KeyCode::Tab);
                c.type("X");
                c.click(c.widget("Create"));
            } else {
                c.in_own_lobby(own_lobby());
                c.service->script(k.route, k.answer);
                if (k.step == Step::Start) c.click(c.widget("Start"));
                if (k.step == Step::Settings) c.click(c.choice(1, 4));
                if (k.step == Step::Leave) c.click(c.widget("Leave"));
            }
        }
        ASSERT_TRUE(c.wait_until([&] { return c.notified(k.notification); }));
        ASSERT_TRUE(c.wait_for_state(k.lands));
        c.frames(2);
        if (k.lands == GameState::ShowLobbies) {
            EXPECT_EQ(c.app->world().query<const lobbies::LobbiesUi>().count(), 1u);
        } else {
            EXPECT_EQ(c.app->world().query<const in_lobby::InLobbyUi>().count(), 1u);
        }
    }
}

}  // namespace
