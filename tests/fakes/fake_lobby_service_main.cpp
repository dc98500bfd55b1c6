// Runs the fake account and lobby service for manual play: one seeded account, one open lobby that hands
// over to the given game server when started.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

#include "fake_lobby_service.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Fake Kelva account and lobby service"};
    fakes::FakeLobbyServiceOptions options;
    std::string game_host = "127.0.0.1";
    std::uint16_t game_port = 4433;
    std::string game_token = "fake-game-token";
    fakes::SeededAccount account;
    options.port = 8080;
    app.add_option("--host", options.host, "Address to listen on");
    app.add_option("--port", options.port, "Port to listen on");
    app.add_option("--cert", options.cert_file, "Server certificate (PEM); with --key serves HTTPS");
    app.add_option("--key", options.key_file, "Server private key (PEM)");
    app.add_option("--game-host", game_host, "Game server host named by lobby polls");
    app.add_option("--game-port", game_port, "Game server port named by lobby polls");
    app.add_option("--game-token", game_token, "Game token named by lobby polls");
    app.add_option("--user", account.username, "User name of the seeded account");
    app.add_option("--password", account.password, "Password of the seeded account");
    CLI11_PARSE(app, argc, argv);

    // Ctrl+C and SIGTERM are taken with sigwait below; block them before any thread starts.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto service = fakes::FakeLobbyService::start(options);
    if (!service) {
        std::fprintf(stderr, "cannot start the service on %s:%d\n", options.host.c_str(), options.port);
        return 1;
    }
    service->script_local_play(account, game_host, game_port, game_token);
    std::printf("serving %s\n", service->base_url().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&stop_signals, &received);
    service->stop();
    return 0;
}
