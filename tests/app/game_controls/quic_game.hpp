#pragma once
// A whole headless client on the road to the game against the fake game server over QUIC on loopback:
// the test certificates, the server (scripted, or an arena), the way to the game view with a team and a
// ship chosen by clicks, and what the server received from the player's commands.

#include <gtest/gtest.h>

#include <engine/core/query.hpp>
#include <engine/window/input.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "components.hpp"
#include "ecs/faction_selection/ui.hpp"
#include "fake_game_server.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"
#include "test_certs.hpp"

namespace game_controls_test {

using namespace std::chrono_literals;

class QuicGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = fakes::make_test_certs(); }
    static void TearDownTestSuite() {
        if (certs_) std::filesystem::remove_all(certs_->dir);
    }
    // Starts the client up to the pre-login screen; the server is started by the test.
    void SetUp() override {
        ASSERT_TRUE(certs_);
        ::setenv("SSL_CERT_FILE", certs_->ca.c_str(), 1);
        ::setenv("KELVA_ASSETS_PATH", KELVA_ASSET_ROOT, 1);
        ASSERT_TRUE(client.start());
        ASSERT_TRUE(client.run_until_state(client::game_state::GameState::PreAuthentication));
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // The fake game server; with an arena the own ship obeys the commands and docks at the starbases.
    void start_server(std::optional<fakes::ArenaOptions> arena = std::nullopt,
                      std::vector<fakes::ArenaStarbase> starbases = {}) {
        fakes::FakeGameServerOptions o;
        o.cert_file = certs_->server_cert.string();
        o.key_file = certs_->server_key.string();
        o.arena = std::move(arena);
        o.starbases = std::move(starbases);
        auto started = fakes::FakeGameServer::start(o);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fakes::FakeGameServer>>(started));
        server = std::get<std::unique_ptr<fakes::FakeGameServer>>(std::move(started));
    }

    engine::World& world() { return client.app->world(); }

    // Steps 1/60 s frames until `done` holds or the budget of real time runs out.
    bool step_until(const std::function<bool()>& done, std::chrono::milliseconds budget = 20s) {
        const auto until = std::chrono::steady_clock::now() + budget;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            client.app->update_secs(1.0 / 60.0);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // Steps 1/60 s frames paced to the real clock, so that the client's clock keeps step with the server's
    // simulation, until `done` holds or the budget runs out.
    bool step_in_real_time_until(const std::function<bool()>& done, std::chrono::milliseconds budget = 20s) {
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        while (next - start < budget) {
            if (done()) return true;
            client.app->update_secs(1.0 / 60.0);
            next += std::chrono::microseconds(16'667);
            std::this_thread::sleep_until(next);
        }
        return done();
    }
    bool reach(client::game_state::GameState s) {
        return step_until([&] { return client.state() == s; });
    }

    // What the server received from the player's commands (no Ping, Login, JoinTeam, nor the Refit of the
    // ship screen).
    std::vector<packets::client_packets::ClientPackets> commands() {
        namespace cp = packets::client_packets;
        std::vector<cp::ClientPackets> out;
        bool launched = false;
        for (const auto& r : server->received()) {
            if (std::holds_alternative<cp::Ping>(r.packet) || std::holds_alternative<cp::Login>(r.packet) ||
                std::holds_alternative<cp::JoinTeam>(r.packet))
                continue;
            if (std::holds_alternative<cp::Refit>(r.packet) && !std::exchange(launched, true)) continue;
            out.push_back(r.packet);
        }
        return out;
    }

    // Connects as "ann", joins Team3 and launches a Scout by clicks; returns once the own ship is in view.
    void play_until_game() {
        using client::game_state::GameState;
        namespace res = client::resources;
        world().insert_resource(res::SelectedLobby{"localhost", "tok-123", server->port()});
        world().insert_resource(res::ServerLocation{"localhost", server->port()});
        world().insert_resource(res::LoginCredentials{"ann", "secret"});
        world().insert_resource(res::LobbyContext{});
        engine::set_next_state(world(), GameState::ConnectGameServer);
        ASSERT_TRUE(reach(GameState::FactionSelection));
        std::optional<engine::Entity> team;
        ASSERT_TRUE(step_until([&] {
            for (auto [e, b] : world().query<engine::Entity, const client::ecs::faction_selection::ui::TeamButton>())
                if (b.faction == model::faction::Faction::Team3) team = e;
            return team.has_value();
        }));
        client.frames(2);
        client.click(*team);
        ASSERT_TRUE(reach(GameState::ShipSelection));
        client.frames(2);
        std::optional<engine::Entity> card;
        for (auto [e, b] : world().query<engine::Entity, const client::components::ShipSelectButton>())
            if (b.ship_type == model::ship::ShipType::Scout) card = e;
        ASSERT_TRUE(card);
        client.click(*card);
        ASSERT_TRUE(reach(GameState::Game));
        ASSERT_TRUE(step_until([&] {
            return world().query<engine::Entity>(engine::With<client::components::OwnShipEntity>{}).count() == 1;
        }));
        client.frames(3);
    }

    // Presses `key` with the `held` modifiers for one frame, then releases them.
    void keys(const std::vector<engine::KeyCode>& held, engine::KeyCode key) {
        for (engine::KeyCode k : held) engine::inject_key(world(), k, engine::ButtonState::Pressed);
        engine::inject_key(world(), key, engine::ButtonState::Pressed);
        client.frames(1);
        engine::inject_key(world(), key, engine::ButtonState::Released);
        for (engine::KeyCode k : held) engine::inject_key(world(), k, engine::ButtonState::Released);
        client.frames(1);
    }

    static inline std::optional<fakes::TestCerts> certs_;
    client_test::HeadlessClient client;
    std::unique_ptr<fakes::FakeGameServer> server;
};

}  // namespace game_controls_test
