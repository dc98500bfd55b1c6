// Resident memory of the client in a game: the client library started as the executable starts it
// (".env", the configuration, a real window), driven from the pre-login screen into the game view
// against the fake game server, which runs in a child process so that its memory is not counted.
// Every ship type of every faction and planets of every kind are streamed into the view, and every
// texture of the pack is drawn once, before the resident memory is printed. Run it from the
// worktree (the default asset path is ./assets) with SDL_VIDEODRIVER=offscreen on a machine
// without a display. With the argument "mappings" it also lists the mappings holding the most.
// (The ship-explosion sheet is drawn as one of the textures: an explosion playing draws cells of
// the same texture.)

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <engine/core/commands.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/window.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "assets/texture.hpp"
#include "components.hpp"
#include "dotenv.hpp"
#include "ecs/faction_selection/ui.hpp"
#include "fake_game_server.hpp"
#include "game_state.hpp"
#include "lib.hpp"
#include "resources.hpp"
#include "test_certs.hpp"
#include "ui/mod.hpp"
#include "whole_client.hpp"

namespace {

using client::game_state::GameState;
using namespace std::chrono_literals;
namespace sp = packets::server_packets;
namespace res = client::resources;

// Five players, one per faction, each flying all six ship types in a grid around the own ship;
// planets of every picture.
fakes::ScriptedWorld every_ship_and_planet() {
    fakes::ScriptedWorld w;
    const sp::Faction factions[] = {sp::Faction::Team1, sp::Faction::Team2, sp::Faction::Team3, sp::Faction::Team4,
                                    sp::Faction::Neutral};
    std::uint32_t ship_id = 200;
    for (std::uint32_t f = 0; f < 5; ++f) {
        const std::uint32_t user = 10 + f;
        w.players.push_back(sp::Player{0, {user, "rival" + std::to_string(f), factions[f]}, 1, 1});
        for (std::uint32_t t = 0; t < 6; ++t) {
            sp::OtherShip s;
            s.id = ship_id++;
            s.user_id = user;
            s.shiptype = static_cast<sp::ShipType>(t);
            s.position = {-10000.0f + 4000.0f * static_cast<float>(t), -6000.0f + 3000.0f * static_cast<float>(f)};
            s.direction = 45.0f * static_cast<float>(t);
            s.shield_percent = 50;
            w.ships.push_back(s);
        }
    }
    struct P {
        const char* name;
        std::uint8_t flags;
    };
    const P planets[] = {{"Earth", 0},     {"Wasp", 0},    {"Gliese", 0},    {"Trappist", 0},
                         {"Jungle", 0x10}, {"Ice", 0x09},  {"Desert", 0x05}, {"Gas", 0x04},
                         {"Lava", 0x08},   {"Rock", 0x20}, {"Toxic", 0}};
    std::uint32_t planet_id = 10;
    float x = -12000.0f;
    for (const auto& p : planets) {
        w.planets.push_back(sp::Planet{planet_id++, {x, 9000.0f}, p.flags, sp::Faction::Team1, 5, p.name});
        x += 2400.0f;
    }
    w.torpedoes = {sp::Torpedo{
        301, 1000, sp::TorpedoStatus::Armed, sp::Faction::Team1, 200, {-2500.0f, 2000.0f}, 90.0f, 12.0f, false}};
    w.phasers = {sp::Phaser{401, 500, {3900.0f, -1000.0f}, 201}};
    return w;
}

// The fake game server in a child process that ends with its parent; returns its port, 0 on failure.
std::uint16_t start_server_process(const fakes::TestCerts& certs) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid < 0) return 0;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        fakes::FakeGameServerOptions o;
        o.cert_file = certs.server_cert.string();
        o.key_file = certs.server_key.string();
        auto started = fakes::FakeGameServer::start(o);
        std::uint16_t port = 0;
        if (auto* s = std::get_if<std::unique_ptr<fakes::FakeGameServer>>(&started)) {
            (*s)->set_world(every_ship_and_planet());
            port = (*s)->port();
        }
        (void)!::write(fds[1], &port, sizeof port);
        if (port == 0) std::_Exit(1);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    std::uint16_t port = 0;
    if (::read(fds[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(fds[0]);
    return port;
}

// The mappings holding the most resident memory, by name ("[anon]" for anonymous ones), in kB.
void print_biggest_mappings() {
    std::ifstream smaps("/proc/self/smaps");
    std::map<std::string, long> by_name;
    std::string line, name;
    while (std::getline(smaps, line)) {
        if (line.empty()) continue;
        if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find(':') > 8) {
            const auto slash = line.find_first_of("/[");
            name = slash == std::string::npos ? "[anon]" : line.substr(slash);
        } else if (line.rfind("Rss:", 0) == 0) {
            by_name[name] += std::stol(line.substr(4));
        }
    }
    std::vector<std::pair<long, std::string>> sorted;
    for (const auto& [n, kb] : by_name) sorted.emplace_back(kb, n);
    std::sort(sorted.rbegin(), sorted.rend());
    for (std::size_t i = 0; i < sorted.size() && i < 8; ++i)
        std::printf("  %8ld kB %s\n", sorted[i].first, sorted[i].second.c_str());
}

class Driver {
public:
    explicit Driver(engine::App& app) : app_(app) {}

    engine::World& world() { return app_.world(); }
    GameState state() { return world().resource<engine::State<GameState>>().current; }

    // Steps 1/60 s frames with short real pauses until `done` holds; false on time-out or exit.
    bool step_until(const std::function<bool()>& done, std::chrono::seconds budget = 30s) {
        const auto until = std::chrono::steady_clock::now() + budget;
        while (std::chrono::steady_clock::now() < until && !app_.exit_requested()) {
            if (done()) return true;
            frames(1);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    bool reach(GameState s) {
        return step_until([&] { return state() == s; });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_.update_secs(1.0 / 60.0);
    }
    void click(engine::Entity e) {
        const auto* node = world().get<engine::ui::ComputedNode>(e);
        if (node == nullptr) return;
        engine::inject_cursor(world(), node->center());
        frames(1);
        engine::inject_mouse_button(world(), engine::MouseButton::Left, engine::ButtonState::Pressed);
        frames(1);
        engine::inject_mouse_button(world(), engine::MouseButton::Left, engine::ButtonState::Released);
        frames(1);
    }
    std::optional<engine::Entity> team_button(model::faction::Faction f) {
        for (auto [e, b] : world().query<engine::Entity, const client::ecs::faction_selection::ui::TeamButton>()) {
            if (b.faction == f) return e;
        }
        return std::nullopt;
    }
    std::optional<engine::Entity> ship_card(model::ship::ShipType t) {
        for (auto [e, b] : world().query<engine::Entity, const client::components::ShipSelectButton>()) {
            if (b.ship_type == t) return e;
        }
        return std::nullopt;
    }

    // What the lobby does when its game server is ready: the hand-over resources, then the connection.
    void hand_over(std::uint16_t port) {
        world().insert_resource(res::SelectedLobby{"127.0.0.1", "bench-token", port});
        world().insert_resource(res::ServerLocation{"127.0.0.1", port});
        world().insert_resource(res::LoginCredentials{"bench", "unused"});
        engine::set_next_state(world(), GameState::ConnectGameServer);
    }

private:
    engine::App& app_;
};

int fail(const char* what) {
    std::fprintf(stderr, "game memory bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mappings = argc > 1 && std::string(argv[1]) == "mappings";
    const auto certs = fakes::make_test_certs();
    if (!certs) return fail("cannot make the test certificates");
    const std::uint16_t port = start_server_process(*certs);
    if (port == 0) return fail("cannot start the fake game server");
    ::setenv("SSL_CERT_FILE", certs->ca.c_str(), 1);

    client::dotenv::load();
    auto built = client::build_app(std::nullopt);
    if (auto* error = std::get_if<client::ConfigError>(&built)) {
        std::fprintf(stderr, "Error: %s\n", error->debug_string().c_str());
        return 1;
    }
    auto& app = *std::get<std::unique_ptr<engine::App>>(built);
    Driver d(app);
    const auto started = std::chrono::steady_clock::now();
    if (!d.reach(GameState::PreAuthentication)) return fail("no pre-login screen");
    d.frames(2);
    const std::string pre_login = bench_client::resident_memory();

    d.hand_over(port);
    if (!d.reach(GameState::FactionSelection)) return fail("no team screen");
    if (!d.step_until([&] { return d.team_button(model::faction::Faction::Team3).has_value(); }))
        return fail("no team buttons");
    d.frames(2);
    d.click(*d.team_button(model::faction::Faction::Team3));
    if (!d.reach(GameState::ShipSelection)) return fail("no ship screen");
    d.frames(2);
    if (!d.ship_card(model::ship::ShipType::Scout)) return fail("no ship cards");
    d.click(*d.ship_card(model::ship::ShipType::Scout));
    if (!d.reach(GameState::Game)) return fail("no game");
    // The streamed world arrives and is drawn; then every texture once more, small.
    if (!d.step_until(
            [&] { return d.world().query<engine::Entity>(engine::With<model::ship::ShipType>{}).count() >= 30; }))
        return fail("the rivals' ships did not arrive");
    d.frames(60);
    bench_client::spawn_every_texture(d.world());
    d.frames(60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("pre-login: %s\ngame (%.1f s later): %s\n", pre_login.c_str(), seconds,
                bench_client::resident_memory().c_str());
    if (mappings) print_biggest_mappings();
    std::fflush(stdout);
    std::filesystem::remove_all(certs->dir);
    std::_Exit(0);
}
