#pragma once
// A whole headless client pointed at a fake lobby service on loopback (HTTP, or HTTPS with the test CA),
// stepped with a chosen frame length; it keeps every HTTP request and notification the client wrote.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <engine/core/log.hpp>
#include <engine/core/message.hpp>
#include <engine/core/state.hpp>
#include <engine/net/http.hpp>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ecs/lobby/mod.hpp"
#include "ecs/lobby/requests.hpp"
#include "ecs/login/mod.hpp"
#include "fake_lobby_service.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"
#include "test_certs.hpp"

namespace lobby_test {

using client::game_state::GameState;
using client::resources::NotificationMessage;
using engine::net::HttpRequest;
using fakes::FakeLobbyService;
using fakes::LobbyRoute;
using fakes::ScriptedAnswer;

inline const std::string kLobbyA = "6f1c2a4e-0b1d-4c3e-9f00-1234567890ab";
inline const std::string kLobbyB = "11111111-2222-3333-4444-555555555555";
inline const std::string kUser = "00000000-0000-0000-0000-0000000000bb";
inline const std::string kToken = "tok-123";

inline client::Uuid uuid(const std::string& text) {
    return *client::Uuid::parse(text);
}

// A lobby list entry or created lobby.
inline std::string lobby_json(const std::string& id, const std::string& name = "Fun") {
    return R"({"lobby_id":")" + id + R"(","name":")" + name + R"(","owner_id":")" + kUser +
           R"(","players":[{"user_id":")" + kUser + R"(","username":"ann"}],"has_password":false,"is_active":true})";
}

// A poll answer; `game_server` is the JSON of the member or empty.
inline std::string payload_json(const std::string& id, const std::string& game_server = {},
                                const std::string& more = {}) {
    std::string s = R"({"lobby_id":")" + id + R"(","name":"Polled","owner_id":")" + kUser + R"(","players":[])";
    if (!game_server.empty()) s += R"(,"game_server":)" + game_server;
    return s + more + "}";
}

// A loopback port where nobody listens.
inline int refused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class LobbyClient : public client_test::HeadlessClient {
public:
    struct Options {
        bool tls = false;
        std::optional<std::string> base_url;  // instead of the fake's address
        static Options https(bool on) {
            Options o;
            o.tls = on;
            return o;
        }
        static Options at(std::string url) {
            Options o;
            o.base_url = std::move(url);
            return o;
        }
    };

    LobbyClient() : LobbyClient(Options{}) {}
    explicit LobbyClient(const Options& options) {
        fakes::FakeLobbyServiceOptions service_options;
        if (options.tls) {
            certs_ = fakes::make_test_certs();
            EXPECT_TRUE(certs_);
            service_options.cert_file = certs_->server_cert.string();
            service_options.key_file = certs_->server_key.string();
            ::setenv("SSL_CERT_FILE", certs_->ca.c_str(), 1);
        } else {
            ::unsetenv("SSL_CERT_FILE");
        }
        service = FakeLobbyService::start(service_options);
        EXPECT_TRUE(service);
        base_url = options.base_url.value_or(service ? service->base_url() : std::string());
        const auto config = home.path() / "config.yml";
        std::ofstream(config) << "lobby:\n  base_url: \"" << base_url << "\"\nassets:\n  path: \"" << KELVA_ASSET_ROOT
                              << "\"\n  format: folder\n";
        EXPECT_TRUE(start(config));
        EXPECT_TRUE(run_until_state(GameState::PreAuthentication));
        engine::log::set_level(engine::log::Level::Debug);  // some answers are only logged at debug level
        ::unsetenv("SSL_CERT_FILE");
        collect();
        requests.clear();
        notes.clear();
    }

    engine::World& world() { return app->world(); }

    // One frame of `secs` of game time (at most 0.25 s count per frame).
    void frame(double secs = 1.0 / 60.0) {
        app->update_secs(secs);
        collect();
    }
    void frames(int n, double secs = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) frame(secs);
    }
    // Game time in frames of 0.25 s.
    void advance(double secs) {
        for (double t = 0; t < secs - 1e-9; t += 0.25) frame(0.25);
    }
    // Steps short frames, giving the network real time, until `done` holds; false after the budget.
    bool until(const std::function<bool()>& done, std::chrono::milliseconds budget = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + budget;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame(0.001);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Waits until every request the client has handed over is answered and the answers were handled.
    bool settle() {
        const bool done = until([&] { return world().resource<engine::net::HttpClient>().pending() == 0; });
        frames(2);
        return done;
    }
    bool until_state(GameState s) {
        return until([&] { return state() == s; });
    }
    void go(GameState s) {
        engine::set_next_state(world(), s);
        frame();
    }
    // Signs in without the account service: what a successful sign-in leaves behind.
    void signed_in() {
        world().insert_resource(client::resources::LobbyToken{kToken});
        world().insert_resource(client::resources::OwnUserId{uuid(kUser)});
    }
    // Runs `fn` as if from a system or observer of the client.
    void act(const std::function<void(engine::SystemContext&)>& fn) {
        engine::detail::SystemState state;
        engine::SystemContext cx(world(), state, 0);
        fn(cx);
        world().flush_commands();
    }

    client::resources::LobbyContext& context() { return world().resource_mut<client::resources::LobbyContext>().get(); }
    client::ecs::lobby::PendingRequest pending() { return world().resource<client::ecs::lobby::PendingRequest>(); }
    bool has_notification(const std::string& text, bool is_error) const {
        for (const auto& n : notes)
            if (n.text == text && n.is_error == is_error) return true;
        return false;
    }
    std::size_t count_requests(const std::string& method_path) const {
        std::size_t n = 0;
        for (const auto& r : requests)
            if (describe(r) == method_path) ++n;
        return n;
    }
    // "GET /game-client/v1/lobbies": the method and the URL after the base address.
    std::string describe(const HttpRequest& r) const {
        std::string url = r.url.starts_with(base_url) ? r.url.substr(base_url.size()) : r.url;
        return std::string(engine::net::method_name(r.method)) + " " + url;
    }

    std::unique_ptr<FakeLobbyService> service;
    std::string base_url;
    std::vector<HttpRequest> requests;       // every request the client wrote, in order
    std::vector<NotificationMessage> notes;  // every notification, in order
    engine::log::Capture log;

private:
    void collect() {
        for (const HttpRequest& r : world().resource<engine::Messages<HttpRequest>>().read(request_cursor_))
            requests.push_back(r);
        for (const NotificationMessage& n :
             world().resource<engine::Messages<NotificationMessage>>().read(note_cursor_))
            notes.push_back(n);
    }
    std::optional<fakes::TestCerts> certs_;
    std::uint64_t request_cursor_ = 0;
    std::uint64_t note_cursor_ = 0;
};

}  // namespace lobby_test
