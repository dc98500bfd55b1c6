// Runs the fake game server for manual play: the demo planets, a few rivals, a starbase per team, and an own
// ship that obeys.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "fake_game_server.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Fake Kelva game server (QUIC, ALPN kelva/1)"};
    fakes::FakeGameServerOptions options;
    options.port = 4433;
    int tick_rate = options.tick_rate;
    fakes::ArenaOptions arena;
    bool scripted = false;
    bool no_starbases = false;
    app.add_option("--host", options.host, "IP address to listen on");
    app.add_option("--port", options.port, "UDP port to listen on");
    app.add_option("--cert", options.cert_file, "Server certificate (PEM)")->required();
    app.add_option("--key", options.key_file, "Server private key (PEM)")->required();
    app.add_option("--tick-rate", tick_rate, "Ticks per second")->check(CLI::Range(1, 250));
    app.add_option("--seed", arena.seed, "Seed of the rivals' moves");
    app.add_option("--rivals", arena.rivals, "Number of rival ships")->check(CLI::Range(0, 8));
    app.add_flag("--no-starbases", no_starbases, "Leave out the teams' starbases");
    app.add_flag("--scripted", scripted, "Stream the fixed demo world instead of playing");
    CLI11_PARSE(app, argc, argv);
    options.tick_rate = static_cast<std::uint8_t>(tick_rate);
    if (!no_starbases) options.starbases = fakes::team_starbases();
    if (!scripted) options.arena = arena;

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto started = fakes::FakeGameServer::start(options);
    if (auto* e = std::get_if<std::string>(&started)) {
        std::fprintf(stderr, "cannot start: %s\n", e->c_str());
        return 1;
    }
    auto& server = std::get<std::unique_ptr<fakes::FakeGameServer>>(started);
    fakes::ScriptedWorld world = fakes::ScriptedWorld::demo();
    if (!scripted) {
        fakes::ScriptedWorld planets;
        planets.planets = world.planets;
        world = std::move(planets);
    }
    server->set_world(std::move(world));
    std::printf("game server on %s\n", server->address().to_string().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop_signals, &received);
    server->stop();
    return 0;
}
