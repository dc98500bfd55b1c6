#pragma once
// The whole road for one test: the fake lobby service (HTTPS, one seeded account, one open lobby) and the
// fake game server (an arena) in this process, a private X server, and the real client executable as a
// child process in a window there, driven by real X input. Screenshots go under the test's build folder.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fake_game_server.hpp"
#include "fake_lobby_service.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "test_certs.hpp"
#include "x_display.hpp"

namespace road {

using fakes::LobbyRoute;
using fakes::ScriptedAnswer;
namespace cp = packets::client_packets;
using namespace std::chrono_literals;

inline const std::string kUser = "pilot";
inline const std::string kPassword = "secret";
inline const std::string kLobbyId = "0b5e3c57-3f5a-4a8e-9c43-2f1d3a6b7c80";
inline const std::string kOwnId = "5a1f2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
inline const std::string kGameToken = "road-token";

// The theme's colours the checks look for.
struct Colours {
    Rgb background, focus, border, hover, error, panel, text;
};

inline Colours theme_colours() {
    std::ifstream in(std::filesystem::path(KELVA_ASSET_ROOT) / "themes/default.json");
    const auto j = nlohmann::json::parse(in);
    return {hex_colour(j.at("background_color")),    hex_colour(j.at("focus_color")),
            hex_colour(j.at("button_border_color")), hex_colour(j.at("hover_background_color")),
            hex_colour(j.at("error_color")),         hex_colour(j.at("text_box_background_color")),
            hex_colour(j.at("text_color"))};
}

class Road : public ::testing::Test {
protected:
    void SetUp() override {
        colours = theme_colours();
        certs = fakes::make_test_certs(dir.path() / "certs");
        ASSERT_TRUE(certs.has_value());

        fakes::FakeGameServerOptions game_options;
        game_options.cert_file = certs->server_cert;
        game_options.key_file = certs->server_key;
        game_options.arena = fakes::ArenaOptions{.seed = 5, .tick_rate = 20, .rivals = 3, .rivals_fire = false};
        auto started = fakes::FakeGameServer::start(game_options);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fakes::FakeGameServer>>(started));
        game = std::move(std::get<std::unique_ptr<fakes::FakeGameServer>>(started));
        fakes::ScriptedWorld world;
        world.planets = fakes::ScriptedWorld::demo().planets;
        game->set_world(world);

        lobby = fakes::FakeLobbyService::start({"127.0.0.1", 0, certs->server_cert, certs->server_key});
        ASSERT_TRUE(lobby);
        lobby->script_local_play({kUser, kPassword}, "localhost", game->port(), kGameToken);
        base_url = "https://localhost:" + std::to_string(lobby->port());

        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        screen = std::make_unique<Screen>(x.name());
        ASSERT_TRUE(screen->open());
        ASSERT_TRUE(screen->has_xtest());

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        shots_dir = std::filesystem::current_path() / "screens" / info->name();
        std::filesystem::remove_all(shots_dir);
        start_client();
    }

    void TearDown() override {
        if (HasFailure() && client > 0 && screen && screen->alive()) keep(screen->shot(), "at_failure");
        if (client > 0) {
            ::kill(client, SIGKILL);
            EXPECT_TRUE(detail::reap_within(client, std::chrono::seconds(10))) << "the killed client did not end";
            client = -1;
        }
        expect_no_sanitizer_report();
        if (HasFailure()) std::cerr << "client log:\n" << log() << "\nscreenshots: " << shots_dir.string() << "\n";
    }

    // A sanitized client reports memory errors, leaks and undefined behaviour in its log (and ends with a
    // failing status, which close_and_expect_clean_exit checks); either fails the test.
    void expect_no_sanitizer_report() const {
        const std::string text = log();
        for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"}) {
            EXPECT_EQ(text.find(report), std::string::npos) << "the client reported \"" << report << "\"";
        }
    }

    // The sanitized client's leak check runs at its exit, after Mesa's GL driver was unloaded again: what the
    // driver keeps for the process's lifetime would be reported as lost (from no known module). Preloaded,
    // the driver stays mapped and that memory reachable. Leaks of other system libraries are suppressed by
    // name (lsan.supp).
    static void add_sanitizer_environment(std::vector<std::string>& env) {
        const auto extend = [&](const std::string& name, const std::string& more) {
            for (std::string& e : env) {
                if (e.starts_with(name + "=")) {
                    e += ":" + more;
                    return;
                }
            }
            env.push_back(name + "=" + more);
        };
        if (std::filesystem::exists(KELVA_MESA_SOFTWARE_DRIVER)) {
            env.push_back(std::string("LD_PRELOAD=") + KELVA_MESA_SOFTWARE_DRIVER);
            extend("ASAN_OPTIONS", "verify_asan_link_order=0");
        }
        extend("LSAN_OPTIONS", std::string("suppressions=") + KELVA_ROAD_LSAN_SUPPRESSIONS);
    }

    void start_client() {
        const auto config = dir.path() / "client.yml";
        std::ofstream(config) << "lobby:\n  base_url: \"" << base_url << "\"\nassets:\n  path: " << KELVA_ASSET_ROOT
                              << "\n  format: folder\naudio:\n  music: 0.0\n  effects: 0.0\n";
        std::filesystem::create_directories(dir.path() / "home");
        std::vector<std::string> env = {
            "DISPLAY=" + x.name(), "HOME=" + (dir.path() / "home").string(), "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy", "SSL_CERT_FILE=" + certs->ca.string(), "PATH=/usr/bin:/bin",
            // No session bus here: without an address D-Bus would fork a launcher from the client while its
            // loader threads run, and a sanitized allocator can deadlock in such a child.
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir.path() / "no-session-bus").string()};
        for (const char* keep : {"LP_NUM_THREADS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        }
#if defined(__SANITIZE_ADDRESS__)
        add_sanitizer_environment(env);
#endif
        std::vector<std::string> args = {KELVA_CLIENT_EXE, "-c", config.string()};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        log_file = dir.path() / "client.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // Nothing of this process's own (the services' sockets, the X connection) is the client's.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        ASSERT_EQ(posix_spawn(&client, KELVA_CLIENT_EXE, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_TRUE(screen->find_window()) << log();
    }

    // ---- what the client shows

    std::string log() const {
        std::ifstream in(log_file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool wait_log(const std::string& text, std::chrono::seconds limit = test_support::kPatience) {
        return test_support::wait_until([&] { return log().find(text) != std::string::npos; }, limit, 20ms);
    }

    // test_support::wait_until for what the window shows: ends at once when the X connection is lost (which
    // has failed the test already).
    template <class Ready>
    bool wait_x(Ready&& ready, test_support::Clock::duration limit, test_support::Clock::duration pause) {
        return test_support::wait_until([&] { return !screen->alive() || ready(); }, limit, pause) && screen->alive();
    }

    // Saves the shot as NN_<name>.png in the test's folder of screenshots.
    void keep(const Shot& s, const std::string& name) {
        const std::string n = std::to_string(++shot_count);
        s.save(shots_dir / (std::string(2 - std::min<std::size_t>(2, n.size()), '0') + n + "_" + name + ".png"));
    }

    // Takes screenshots until `ready` holds for one (or `limit` passes); keeps the last as NN_<name>.png.
    template <class Ready>
    Shot wait_screen(const std::string& name, Ready&& ready, std::chrono::seconds limit = test_support::kPatience) {
        Shot s;
        const bool ok = wait_x(
            [&] {
                s = screen->shot();
                return s.width == 1280 && ready(s);
            },
            limit, 50ms);
        keep(s, name);
        EXPECT_TRUE(ok) << "screen " << name << " not shown";
        return s;
    }

    // The left borders of the centred 320 px buttons and edit fields: runs of border or focus colour at x 480.
    std::vector<std::pair<int, int>> centre_buttons(const Shot& s) const {
        return s.runs(480, {colours.border, colours.focus, colours.hover});
    }
    bool focus_at_centre(const Shot& s) const {
        return !s.runs(480, {colours.focus}).empty();
    }
    bool menu_background(const Shot& s) const {
        return near(s.at(2, 715), colours.background) && near(s.at(1277, 715), colours.background);
    }

    // Tab, then up to 3 s for `ready`, again until it holds: the first focusable widget of a fresh screen.
    template <class Ready>
    Shot tab_until(const std::string& name, Ready&& ready) {
        Shot s;
        const bool ok = wait_x(
            [&] {
                screen->key(XK_Tab);
                return wait_x(
                    [&] {
                        s = screen->shot();
                        return ready(s);
                    },
                    3s, 50ms);
            },
            test_support::kPatience, 1ms);
        EXPECT_TRUE(ok) << "no focus on " << name;
        keep(s, name);
        return s;
    }
    bool any_focus(const Shot& s) const {
        return s.count(colours.focus) > 50;
    }

    // The notification box at the top right (its border always in the error colour): absent, or shown
    // with its text in the error colour (an error) or in the text colour.
    enum class Notice { Absent, Error, Normal };
    Notice notice(const Shot& s) const {
        if (!near(s.at(960, 82), colours.error)) return Notice::Absent;
        const int inside = (1210 - 966) * (96 - 68);
        if (inside - s.ink(966, 68, 1210, 96, colours.error) > 10) return Notice::Error;
        if (inside - s.ink(966, 68, 1210, 96, colours.text) > 10) return Notice::Normal;
        return Notice::Absent;
    }
    // The focus on the top left corner button ("Back", "Leave"): the straight part of its left border.
    bool focus_top_left(const Shot& s) const {
        return near(s.at(10, 28), colours.focus);
    }

    // The first row below `below` where the focus shows on a centred widget: the bottom line of an edit field
    // (seen at x 640) or the left border of a button (at x 480).
    std::optional<int> focus_below(const Shot& s, int below) const {
        for (int y = below + 1; y < s.height; ++y) {
            if (near(s.at(640, y), colours.focus) || near(s.at(480, y), colours.focus)) return y;
        }
        return std::nullopt;
    }

    // Fills a form's edit fields in turn and sends it with Enter from the button below them. Each field and
    // then the button is reached by one Tab, seen when the focus shows on a centred widget below the last.
    // Letters and digits are typed at the client's pace: each key once the one before is drawn inside the
    // field (the client takes one press of a key per frame, as a person types). The pointer is moved off the
    // form first, so no hover changes the picture meanwhile.
    void fill_form(const std::string& name, const std::vector<std::string>& fields) {
        screen->move(640, 715);
        EXPECT_TRUE(
            wait_x([&] { return screen->shot().ink(480, 100, 800, 700, colours.hover) == 320 * 600; }, 10s, 20ms))
            << "a hover stays on " << name;
        int below = -1;
        Shot s;
        const auto tab_down = [&](const std::string& step) -> std::optional<int> {
            screen->key(XK_Tab);
            std::optional<int> focus;
            const bool ok = wait_x([&] { return (focus = focus_below(s = screen->shot(), below)).has_value(); },
                                   test_support::kPatience, 20ms);
            keep(s, step);
            EXPECT_TRUE(ok) << "Tab did not move the focus down on " << step;
            return focus;
        };
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const auto bottom = tab_down(name + "_" + std::to_string(i + 1));
            if (!bottom) return;
            // The field, its text above its bottom line.
            const int top = std::max(below + 1, *bottom - 50);
            below = *bottom;
            for (char c : fields[i]) {
                screen->key(XStringToKeysym(std::string(1, c).c_str()));
                const Shot before = s;
                EXPECT_TRUE(wait_x([&] { return !(s = screen->shot()).same_in(before, 480, top, 800, *bottom + 1); },
                                   10s, 10ms))
                    << "no '" << c << "' drawn on " << name;
            }
        }
        if (tab_down(name + "_send")) screen->key(XK_Return);
    }

    // Points at the middle of a centred button, waits for its hover colour, then clicks it.
    void click_centre_button(std::pair<int, int> run) {
        const int y = (run.first + run.second) / 2;
        screen->move(640, y);
        EXPECT_TRUE(wait_x([&] { return near(screen->shot().at(484, y), colours.hover); }, 10s, 20ms))
            << "no hover at y " << y;
        screen->button(1);
    }

    // Clicks the focused card: points at it, waits for its hover colour, clicks.
    void click_focused(const Shot& focused) {
        const auto b = focused.frame(colours.focus);
        ASSERT_TRUE(b.has_value()) << "nothing focused";
        const auto [x0, y0, x1, y1] = *b;
        screen->move((x0 + x1) / 2, (y0 + y1) / 2);
        EXPECT_TRUE(wait_x(
            [&] {
                const Shot s = screen->shot();
                int hover = 0;
                for (int y = y0; y <= y1; y += 2) hover += near(s.at(x0 + 3, y), colours.hover);
                return hover > 5;
            },
            10s, 20ms))
            << "no hover on the focused card";
        screen->button(1);
    }

    // ---- what the servers received

    std::vector<fakes::RecordedRequest> requests(LobbyRoute route) const {
        std::vector<fakes::RecordedRequest> out;
        for (auto& r : lobby->requests()) {
            if (r.route == route) out.push_back(r);
        }
        return out;
    }
    // Waits for the `n`th request of `route` and gives it.
    fakes::RecordedRequest wait_request(LobbyRoute route, std::size_t n = 1) {
        EXPECT_TRUE(test_support::wait_until([&] { return requests(route).size() >= n; }, test_support::kPatience, 5ms))
            << "request " << static_cast<int>(route) << " #" << n << " not received";
        auto got = requests(route);
        return got.size() >= n ? got[n - 1] : fakes::RecordedRequest{};
    }
    void expect_authorised(const fakes::RecordedRequest& r) const {
        EXPECT_EQ(r.header("Authorization"), std::optional<std::string>("Bearer " + token)) << r.path;
    }

    template <class P>
    std::vector<P> packets() const {
        std::vector<P> out;
        for (const auto& m : game->received()) {
            if (const auto* p = std::get_if<P>(&m.packet)) out.push_back(*p);
        }
        return out;
    }
    // Waits for the `n`th client message of type P and gives it.
    template <class P>
    P wait_packet(std::size_t n = 1) {
        const std::size_t index = cp::ClientPackets(P{}).index();
        EXPECT_TRUE(game->wait_for(
            index, n,
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(test_support::kPatience))))
            << "client message " << index << " #" << n << " not received";
        auto got = packets<P>();
        return got.size() >= n ? got[n - 1] : P{};
    }
    std::optional<packets::server_packets::OwnShip> own_ship() const {
        for (const auto& [peer, user] : game->users()) {
            if (user.ship) return user.ship;
        }
        return std::nullopt;
    }

    // ---- steps of the road

    // Whether the `n`th centred button (from 1) shows the focus colour.
    bool focus_on_centre_button(const Shot& s, std::size_t n) const {
        const auto buttons = centre_buttons(s);
        return buttons.size() >= n &&
               near(s.at(480, (buttons[n - 1].first + buttons[n - 1].second) / 2), colours.focus);
    }

    // On the pre-login screen: Tab to its `n`th centred button ("Sign in", "Register"), open its form with
    // Enter, and fill and send that.
    void fill_pre_login_form(std::size_t n, const std::string& name, const std::vector<std::string>& fields) {
        for (std::size_t i = 1; i <= n; ++i)
            tab_until("pre_login_" + std::to_string(i), [&](const Shot& s) { return focus_on_centre_button(s, i); });
        screen->key(XK_Return);
        wait_screen(name, [&](const Shot& s) { return menu_background(s) && !focus_at_centre(s); });
        fill_form(name, fields);
    }
    // The exact account request a form sent: a JSON body with the name and the password, no token.
    void expect_account_request(const fakes::RecordedRequest& r, const std::string& path, const std::string& user,
                                const std::string& password) const {
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, path);
        EXPECT_EQ(r.header("Content-Type"), std::optional<std::string>("application/json"));
        EXPECT_EQ(r.body, R"({"username":")" + user + R"(","password":")" + password + R"("})");
        EXPECT_FALSE(r.header("Authorization").has_value());
    }

    // Pre-login, then the sign-in form with the given password: the exact sign-in request.
    void sign_in(const std::string& password, const std::string& user = kUser) {
        fill_pre_login_form(1, "sign_in_form", {user, password});
        expect_account_request(wait_request(LobbyRoute::Authorize, ++sign_ins), "/oidc/v1/authorize", user, password);
    }

    // The lobby list: its `request`th request and the screen with "New Lobby" and the one open lobby's row;
    // gives the row (`button` 1) or "New Lobby" (0).
    std::pair<int, int> lobby_list(std::size_t request = 1, std::size_t button = 1) {
        const auto r = wait_request(LobbyRoute::ListLobbies, request);
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.path, "/game-client/v1/lobbies");
        expect_authorised(r);
        const auto s = wait_screen("lobby_list",
                                   [&](const Shot& s) { return menu_background(s) && centre_buttons(s).size() == 2; });
        const auto buttons = centre_buttons(s);
        return buttons.size() == 2 ? buttons[button] : std::pair<int, int>{0, 0};
    }

    // Joins the listed lobby by clicking its row: the join request, then the lobby screen and its polls.
    void join_lobby(std::pair<int, int> row) {
        click_centre_button(row);
        const auto join = wait_request(LobbyRoute::JoinLobby);
        EXPECT_EQ(join.method, "POST");
        EXPECT_EQ(join.path, "/game-client/v1/lobbies/" + kLobbyId + "/players");
        EXPECT_EQ(join.body, "{}");
        EXPECT_EQ(join.header("Content-Type"), std::optional<std::string>("application/json"));
        expect_authorised(join);
        const auto poll = wait_request(LobbyRoute::PollLobby);
        EXPECT_EQ(poll.method, "GET");
        EXPECT_EQ(poll.path, "/game-client/v1/lobbies/" + kLobbyId);
        in_lobby_screen("in_lobby");
    }
    // The lobby screen: its two panels at the sides, the theme's background between them.
    void in_lobby_screen(const std::string& name) {
        wait_screen(name, [&](const Shot& s) {
            return menu_background(s) && near(s.at(196, 500), colours.panel, 8) &&
                   near(s.at(1084, 500), colours.panel, 8);
        });
    }

    // Starts the lobby from its screen: the start request, the hand-over and the login on the game server.
    void start_game() {
        // "Leave" comes first in the focus order, then "Start", whose left border is at x 187.
        tab_until("start_focused", [&](const Shot& s) { return !s.runs(187, {colours.focus}).empty(); });
        screen->key(XK_Return);
        const auto start = wait_request(LobbyRoute::StartLobby);
        EXPECT_EQ(start.method, "POST");
        EXPECT_EQ(start.path, "/game-client/v1/lobbies/" + kLobbyId + "/start");
        EXPECT_EQ(start.body, "");
        expect_authorised(start);
        const auto login = wait_packet<cp::Login>();
        EXPECT_EQ(login, (cp::Login{kUser, kGameToken, cp::ClientVersion{0, 2, 0}}));
    }

    // Team and ship screens: the first team and the first ship card, each focused by Tab and clicked.
    void choose_team_and_ship(std::size_t refits_before) {
        if (refits_before == 0) {
            wait_screen("team_screen",
                        [&](const Shot& s) { return !any_focus(s) && !near(s.at(196, 500), colours.panel, 8); });
            click_focused(tab_until("team_focused", [&](const Shot& s) { return any_focus(s); }));
            EXPECT_EQ(wait_packet<cp::JoinTeam>(), (cp::JoinTeam{model::faction::Faction::Team1}));
            wait_screen("ship_screen", [&](const Shot& s) { return !any_focus(s); });
        }
        click_focused(tab_until("ship_focused", [&](const Shot& s) { return any_focus(s); }));
        EXPECT_EQ(wait_packet<cp::Refit>(refits_before + 1), (cp::Refit{model::ship::ShipType::Scout}));
    }

    // The game view: no longer the menus' plain background.
    Shot game_screen(const std::string& name) {
        return wait_screen(name, [&](const Shot& s) { return s.count(colours.background, 2) < 1280 * 720 / 2; });
    }

    // Closes the window as a window manager would; the client ends by itself with status 0.
    void close_and_expect_clean_exit() {
        screen->close_window();
        int status = -1;
        const bool ended = test_support::wait_until([&] { return ::waitpid(client, &status, WNOHANG) == client; },
                                                    test_support::kPatience, 10ms);
        ASSERT_TRUE(ended) << "the client did not end after its window was closed";
        client = -1;
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    test_support::TempDir dir;
    Colours colours{};
    std::optional<fakes::TestCerts> certs;
    std::unique_ptr<fakes::FakeGameServer> game;
    std::unique_ptr<fakes::FakeLobbyService> lobby;
    std::string base_url;
    XServer x;
    std::unique_ptr<Screen> screen;
    pid_t client = -1;
    std::filesystem::path log_file;
    std::filesystem::path shots_dir;
    int shot_count = 0;
    std::size_t sign_ins = 0;
    std::string token = "fake-token";  // the lobby token the signed-in account was given
};

}  // namespace road
