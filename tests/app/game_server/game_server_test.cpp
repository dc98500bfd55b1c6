// The road from the lobby hand-over to the game, and every way it can fail, in a whole headless client against
// the fake game server over QUIC on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/net/quic.hpp>
#include <engine/ui/text.hpp>
#include <limits>
#include <model/model.hpp>
#include <model/universe.hpp>
#include <model/user.hpp>

#include "assets/texture.hpp"
#include "components.hpp"
#include "ecs/faction_selection/ui.hpp"
#include "ecs/game/network.hpp"
#include "ecs/ship_selection/ui.hpp"
#include "fake_game_server.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"
#include "test_certs.hpp"
#include "ui/back.hpp"

namespace {

using namespace std::chrono_literals;
using client::game_state::GameState;
namespace sp = packets::server_packets;
namespace cp = packets::client_packets;
namespace res = client::resources;

const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;
constexpr std::size_t kLogin = 6;
constexpr std::size_t kJoinTeam = 2;
constexpr std::size_t kRefit = 9;

// Notifications seen, in order.
struct Notified {
    std::vector<std::string> texts;
};

class GameServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = fakes::make_test_certs(); }
    static void TearDownTestSuite() {
        if (certs_) std::filesystem::remove_all(certs_->dir);
    }

    void SetUp() override {
        ASSERT_TRUE(certs_);
        ::setenv("SSL_CERT_FILE", certs_->ca.c_str(), 1);
        ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
        ASSERT_TRUE(client.start());
        client.app->insert_resource(Notified{});
        client.app->add_system(
            engine::Phase::Last,
            [](engine::SystemContext& cx) {
                for (const auto& n : cx.read<res::NotificationMessage>())
                    cx.resource_mut<Notified>()->texts.push_back(n.get().text);
            },
            "record_notifications");
        ASSERT_TRUE(client.run_until_state(GameState::PreAuthentication));
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // Starts the fake server with the test certificate (or another pair).
    void start_server(const std::filesystem::path& cert = {}, const std::filesystem::path& key = {},
                      const std::string& host = "127.0.0.1", const std::string& alpn = "kelva/1") {
        fakes::FakeGameServerOptions o;
        o.host = host;
        o.alpn = alpn;
        o.cert_file = (cert.empty() ? certs_->server_cert : cert).string();
        o.key_file = (key.empty() ? certs_->server_key : key).string();
        auto started = fakes::FakeGameServer::start(o);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fakes::FakeGameServer>>(started))
            << std::get<std::string>(started);
        server = std::get<std::unique_ptr<fakes::FakeGameServer>>(std::move(started));
    }

    // What the lobby does when its game server is ready: the hand-over resources and ConnectGameServer.
    void connect(const std::string& host, std::optional<std::uint16_t> port = std::nullopt, bool in_lobby = true) {
        auto& w = world();
        const std::uint16_t p = port ? *port : server->port();
        w.insert_resource(res::SelectedLobby{host, "tok-123", p});
        w.insert_resource(res::ServerLocation{host, p});
        w.insert_resource(res::LoginCredentials{"ann", "secret"});
        res::LobbyContext lobby;
        if (in_lobby) lobby.lobby_id = client::Uuid::parse("67e55044-10b1-426f-9247-bb680e5fe0c8");
        w.insert_resource(lobby);
        engine::set_next_state(w, GameState::ConnectGameServer);
        client.frames(1);
    }

    engine::World& world() { return client.app->world(); }

    // Steps 1/60 s frames with short real pauses until `done` holds.
    bool step_until(const std::function<bool()>& done, std::chrono::milliseconds budget = 20s) {
        const auto until = std::chrono::steady_clock::now() + budget;
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            client.app->update_secs(1.0 / 60.0);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    bool reach(GameState s, std::chrono::milliseconds budget = 20s) {
        return step_until([&] { return client.state() == s; }, budget);
    }

    const std::vector<std::string>& notified() { return world().resource<Notified>().texts; }
    bool was_notified(const std::string& text) {
        const auto& all = notified();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::optional<std::uint32_t> own_id() { return world().resource<res::OwnId>().id; }
    std::size_t count_received(std::size_t index) {
        std::size_t n = 0;
        for (const auto& r : server->received()) n += r.packet.index() == index ? 1 : 0;
        return n;
    }
    template <class C>
    std::size_t count() {
        return world().query<engine::Entity>(engine::With<C>{}).count();
    }
    std::vector<std::uint64_t> connections() { return world().resource<engine::net::QuicClient>().connection_ids(); }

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
    std::string team_count(model::faction::Faction f) {
        for (auto [l, t] :
             world().query<const client::ecs::faction_selection::ui::TeamCountLabel, const engine::ui::Text>()) {
            if (l.faction == f) return t.text;
        }
        return {};
    }

    // Connects, logs in, joins Team3 and launches a Scout: the whole road to Game.
    void play_until_game() {
        connect("localhost");
        ASSERT_TRUE(reach(GameState::FactionSelection));
        ASSERT_TRUE(step_until([&] { return team_button(model::faction::Faction::Team3).has_value(); }));
        client.frames(2);  // laid out
        client.click(*team_button(model::faction::Faction::Team3));
        ASSERT_TRUE(reach(GameState::ShipSelection));
        client.frames(2);
        client.click(*ship_card(model::ship::ShipType::Scout));
        ASSERT_TRUE(reach(GameState::Game));
    }

    static inline std::optional<fakes::TestCerts> certs_;
    client_test::HeadlessClient client;
    std::unique_ptr<fakes::FakeGameServer> server;
};

TEST_F(GameServerTest, TheRoadFromConnectingToTheGame) {
    start_server();
    auto world_script = fakes::ScriptedWorld::demo();
    server->set_world(world_script);
    server->set_totals(150, 100);  // rank index 1
    connect("localhost");          // resolved by name; the fake listens on 127.0.0.1
    ASSERT_TRUE(reach(GameState::FactionSelection));

    // One Login with the user name, the game token and version 0.2.0; the own id is the server's.
    ASSERT_EQ(count_received(kLogin), 1u);
    for (const auto& r : server->received()) {
        if (const auto* login = std::get_if<cp::Login>(&r.packet)) {
            EXPECT_EQ(login->username, "ann");
            EXPECT_EQ(login->game_token, "tok-123");
            EXPECT_EQ(login->version, (cp::ClientVersion{0, 2, 0}));
        }
    }
    const auto users = server->users();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(own_id(), users.begin()->second.id);

    // The team screen counts the players the server reports; the own user is still neutral.
    using model::faction::Faction;
    ASSERT_TRUE(step_until([&] { return team_count(Faction::Team1) == "1 player"; }));
    EXPECT_EQ(team_count(Faction::Team2), "1 player");
    EXPECT_EQ(team_count(Faction::Team3), "0 players");
    EXPECT_EQ(team_count(Faction::Team4), "0 players");
    EXPECT_GE(count<model::universe::Planet>(), 4u);
    // Measured on the manual clock: an echo drained in the frame that sent its ping counts 0.
    const double rtt = world().resource<res::RoundTripTime>().value;
    EXPECT_TRUE(std::isfinite(rtt) && rtt >= 0.0 && rtt < 1.0) << rtt;
    EXPECT_TRUE(world().has_resource<res::Metadata>());

    client.frames(2);
    client.click(*team_button(Faction::Team3));
    ASSERT_TRUE(reach(GameState::ShipSelection));
    ASSERT_EQ(count_received(kJoinTeam), 1u);
    EXPECT_FALSE(world().has_resource<res::SelectedTeam>());

    // Ship cards show the own team's sprites; a card above the rank says so and stays.
    client.frames(2);
    const auto& textures = world().resource<client::assets::texture::TextureAssets>();
    EXPECT_EQ(world().get<engine::ui::ImageNode>(*ship_card(model::ship::ShipType::Scout))->image,
              textures.trappist_sc);
    client.click(*ship_card(model::ship::ShipType::Cruiser));
    client.frames(5);
    EXPECT_EQ(client.state(), GameState::ShipSelection);
    ASSERT_FALSE(world().resource<res::MessageBuffer>().messages.empty());
    EXPECT_EQ(world().resource<res::MessageBuffer>().messages.front().text, "Your rank is too low for this ship.");
    EXPECT_EQ(count_received(kRefit), 0u);

    client.click(*ship_card(model::ship::ShipType::Destroyer));
    ASSERT_TRUE(reach(GameState::Game));
    ASSERT_EQ(count_received(kRefit), 1u);
    EXPECT_EQ(count<client::components::OwnShipEntity>(), 1u);
    EXPECT_EQ(count<client::components::OwnUserEntity>(), 1u);
    EXPECT_FALSE(world().has_resource<res::SelectedShipType>());
    EXPECT_TRUE(notified().empty());
}

TEST_F(GameServerTest, AnIpv6LiteralConnectsWithoutALookup) {
    start_server({}, {}, "::1");
    connect("::1");
    EXPECT_FALSE(world().has_resource<client::ecs::game::network::PendingLookup>());
    ASSERT_TRUE(reach(GameState::FactionSelection));
    EXPECT_EQ(count_received(kLogin), 1u);
}

TEST_F(GameServerTest, AnUnresolvableHostFallsBackWithItsNotification) {
    struct Case {
        bool in_lobby;
        GameState fallback;
    };
    start_server();
    for (const Case& c : {Case{true, GameState::InLobby}, Case{false, GameState::ShowLobbies}}) {
        engine::log::Capture log;
        connect("nowhere.invalid", 4433, c.in_lobby);
        ASSERT_TRUE(reach(c.fallback, 60s));
        EXPECT_TRUE(log.contains_fragment("Failed to resolve nowhere.invalid: "));
        EXPECT_TRUE(was_notified("Failed to resolve server host: nowhere.invalid"));
        EXPECT_TRUE(connections().empty());
    }
}

TEST_F(GameServerTest, AMissingServerLocationIsNoAddressNotACrash) {
    world().insert_resource(res::LobbyContext{});
    engine::set_next_state(world(), GameState::ConnectGameServer);
    ASSERT_TRUE(reach(GameState::ShowLobbies));
    EXPECT_TRUE(was_notified("Failed to resolve server host: "));
}

TEST_F(GameServerTest, CertificatesThatFailVerificationFailTheConnection) {
    struct Case {
        std::filesystem::path cert, key;
    };
    for (const Case& c :
         {Case{certs_->untrusted_cert, certs_->untrusted_key}, Case{certs_->other_name_cert, certs_->other_name_key}}) {
        SCOPED_TRACE(c.cert.string());
        engine::log::Capture log;
        start_server(c.cert, c.key);
        world().resource_mut<Notified>()->texts.clear();
        connect("127.0.0.1");
        ASSERT_TRUE(reach(GameState::InLobby));
        EXPECT_TRUE(log.contains_fragment("Connection failed: TLS handshake failed"));
        EXPECT_TRUE(was_notified("Connection to the game server failed"));
        EXPECT_EQ(count_received(kLogin), 0u);
        EXPECT_TRUE(connections().empty());
    }
}

TEST_F(GameServerTest, AServerRefusingTheProtocolIsReportedWithTheErrorCodesName) {
    start_server({}, {}, "127.0.0.1", "other/1");
    engine::log::Capture log;
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::InLobby));
    EXPECT_TRUE(
        log.contains_fragment("Connection failed: closed by the server with CRYPTO_ERROR (NO_APPLICATION_PROTOCOL)"));
    EXPECT_TRUE(was_notified("Connection to the game server failed"));
}

TEST_F(GameServerTest, ASilentServerFailsTheHandshake) {
    start_server();
    server->go_silent();
    engine::log::Capture log;
    connect("127.0.0.1");
    // Frames paced so that the transport's idle timeout (5 s) comes before 40 s of game time.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (client.state() != GameState::InLobby && std::chrono::steady_clock::now() < until) {
        client.app->update_secs(1.0 / 60.0);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(client.state(), GameState::InLobby);
    EXPECT_TRUE(log.contains_fragment("Connection failed: "));
    EXPECT_TRUE(was_notified("Connection to the game server failed"));
}

TEST_F(GameServerTest, ASilentServerTimesOutAfterFortySecondsOfGameTime) {
    start_server();
    server->go_silent();
    engine::log::Capture log;
    connect("127.0.0.1");
    // Quarter-second frames without pauses: 40 s of game time pass long before the transport gives up.
    int frames = 0;
    while (client.state() != GameState::InLobby && frames < 400) {
        client.app->update_secs(0.25);
        ++frames;
    }
    ASSERT_EQ(client.state(), GameState::InLobby);
    EXPECT_GE(frames, 160);
    EXPECT_TRUE(log.contains(engine::log::Level::Warn, "Connection timeout"));
    EXPECT_TRUE(was_notified("Connection timeout"));
    EXPECT_FALSE(was_notified("Connection to the game server failed"));
    EXPECT_FALSE(world().has_resource<client::ecs::game::network::ConnectionTimer>());
}

TEST_F(GameServerTest, ALoginWithoutAnswerTimesOutWithoutANotification) {
    start_server();
    fakes::FakeGameServerKnobs knobs;
    knobs.answer_login = false;
    server->set_knobs(knobs);
    engine::log::Capture log;
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::LoginGameServer));
    ASSERT_TRUE(reach(GameState::InLobby, 30s));
    EXPECT_TRUE(log.contains(engine::log::Level::Warn, "Login timeout"));
    EXPECT_EQ(count_received(kLogin), 1u);  // once per timer, not repeated
    EXPECT_TRUE(notified().empty());
    EXPECT_TRUE(connections().empty());
    EXPECT_FALSE(own_id());
    for (const auto& r : log.records()) EXPECT_EQ(r.text.find("tok-123"), std::string::npos) << r.text;
}

TEST_F(GameServerTest, AServerVersionRefusalReturnsToTheLobbyList) {
    start_server();
    server->refuse_version({1, 4, 2});
    engine::log::Capture log;
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::ShowLobbies));
    EXPECT_TRUE(log.contains(engine::log::Level::Warn,
                             "Server version 1.4.2 is incompatible with this client ClientVersion(0, 2, 0)"));
    EXPECT_TRUE(was_notified("Client is outdated, the server needs version 1.4"));
    client.frames(2);
    EXPECT_TRUE(connections().empty());
}

TEST_F(GameServerTest, ALossInTheGameFallsBackAndAReconnectLogsInAgain) {
    start_server();
    server->set_world(fakes::ScriptedWorld::demo());
    play_until_game();
    engine::log::Capture log;
    server->close_all("bye");
    ASSERT_TRUE(reach(GameState::InLobby));
    EXPECT_TRUE(log.contains(engine::log::Level::Info, "lost connection in state Game"));
    EXPECT_TRUE(was_notified("Connection lost, trying to reconnect"));
    client.frames(3);
    EXPECT_FALSE(own_id());
    EXPECT_EQ(count<client::components::OwnUserEntity>(), 0u);
    EXPECT_EQ(count<model::user::Username>(), 0u);
    EXPECT_TRUE(world().resource<res::ServerState>().empty());

    // The next attempt logs in afresh and gets a new own user.
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    EXPECT_EQ(count_received(kLogin), 2u);
    EXPECT_TRUE(own_id());
    EXPECT_EQ(count<client::components::OwnUserEntity>(), 1u);
}

TEST_F(GameServerTest, AConnectionEndingBeforeTheGameLeavesNoGhostPlanets) {
    start_server();
    server->set_world(fakes::ScriptedWorld::demo());
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    ASSERT_TRUE(step_until([&] { return count<model::universe::Planet>() == 4; }));
    server->close_all("bye");
    ASSERT_TRUE(reach(GameState::InLobby));
    client.frames(3);
    EXPECT_EQ(count<model::universe::Planet>(), 0u);
    EXPECT_EQ(count<client::components::GameElement>(), 0u);
}

TEST_F(GameServerTest, ALossWhileWaitingIsNotOverriddenByTheWaitsOrTheStateTimer) {
    start_server();
    fakes::FakeGameServerKnobs knobs;
    knobs.answer_join_team = false;
    server->set_knobs(knobs);
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    ASSERT_TRUE(step_until([&] { return team_button(model::faction::Faction::Team2).has_value(); }));
    client.frames(2);
    client.click(*team_button(model::faction::Faction::Team2));
    ASSERT_TRUE(reach(GameState::AwaitJoin));
    world().insert_resource(res::SwitchGameStateTimer{engine::Timer::from_seconds(0.05f, engine::TimerMode::Once),
                                                      GameState::ShipSelection});
    server->close_all("bye");
    ASSERT_TRUE(reach(GameState::InLobby));
    // Past the join time-out and the delayed switch: still on the lobby screens (where the lobby's own rules
    // may move between them), never back to a game-server screen.
    for (int i = 0; i < 200; ++i) {
        client.app->update_secs(1.0 / 60.0);
        const auto value = static_cast<int>(client.state());
        ASSERT_TRUE(value >= static_cast<int>(GameState::ShowLobbies) &&
                    value <= static_cast<int>(GameState::AwaitStartLobby))
            << client::game_state::name(client.state());
    }
    EXPECT_FALSE(world().has_resource<res::SwitchGameStateTimer>());
}

TEST_F(GameServerTest, AJoinAndALaunchWithoutAnswerTimeOutBackToTheirScreens) {
    start_server();
    fakes::FakeGameServerKnobs knobs;
    knobs.answer_join_team = false;
    server->set_knobs(knobs);
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    ASSERT_TRUE(step_until([&] { return team_button(model::faction::Faction::Team1).has_value(); }));
    client.frames(2);
    client.click(*team_button(model::faction::Faction::Team1));
    ASSERT_TRUE(reach(GameState::AwaitJoin));
    ASSERT_TRUE(reach(GameState::FactionSelection, 10s));
    EXPECT_EQ(world().resource<res::MessageBuffer>().messages.front().text,
              "Joining the team timed out, choose a faction again.");
    EXPECT_FALSE(world().has_resource<res::SelectedTeam>());

    knobs.answer_join_team = true;
    knobs.answer_refit = false;
    server->set_knobs(knobs);
    ASSERT_TRUE(step_until([&] { return team_button(model::faction::Faction::Team1).has_value(); }));
    client.frames(2);
    client.click(*team_button(model::faction::Faction::Team1));
    ASSERT_TRUE(reach(GameState::ShipSelection));
    client.frames(2);
    engine::log::Capture log;
    client.click(*ship_card(model::ship::ShipType::Scout));
    ASSERT_TRUE(reach(GameState::AwaitShip));
    ASSERT_TRUE(reach(GameState::ShipSelection, 10s));
    EXPECT_TRUE(log.contains(engine::log::Level::Warn, "Ship selection timeout"));
    EXPECT_EQ(world().resource<res::MessageBuffer>().messages.front().text,
              "Launching the ship timed out, choose a ship again.");
    EXPECT_FALSE(world().has_resource<res::SelectedShipType>());
}

TEST_F(GameServerTest, ANonFiniteEchoLeavesTheRoundTripAlone) {
    start_server();
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    fakes::FakeGameServerKnobs knobs;
    knobs.answer_ping = false;
    server->set_knobs(knobs);
    client.frames(10);
    const double before = world().resource<res::RoundTripTime>().value;
    server->send_to_all(sp::Pong{std::nan("")});
    server->send_to_all(sp::Pong{std::numeric_limits<double>::infinity()});
    server->send_to_all(sp::Pong{-std::numeric_limits<double>::infinity()});
    server->send_to_all(sp::Message{"after the echoes", sp::Faction::Team1});
    ASSERT_TRUE(step_until([&] {
        const auto& messages = world().resource<res::MessageBuffer>().messages;
        return !messages.empty() && messages.front().text == "after the echoes";
    }));
    client.frames(2);
    EXPECT_EQ(world().resource<res::RoundTripTime>().value, before);
}

TEST_F(GameServerTest, TheLossHandlerIsTheLastConnectionSystemOfTheFixedStep) {
    const auto order = client.app->system_order(engine::Phase::FixedUpdate);
    const auto at = [&](const std::string& name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    const std::string network = "client::ecs::game::network::";
    ASSERT_LT(at(network + "handle_disconnect"), static_cast<std::ptrdiff_t>(order.size()));
    for (const std::string& other : {network + "handle_connection", network + "login", network + "handle_client_events",
                                     std::string("engine::net::publish_quic_events")})
        EXPECT_LT(at(other), at(network + "handle_disconnect")) << other;
}

TEST_F(GameServerTest, MessagesQueuedWhileNotConnectedAreDropped) {
    start_server();
    world().write_message(client::ecs::game::network::ClientPackets{cp::SetSpeed{4.0f}});
    client.frames(3);
    connect("127.0.0.1");
    ASSERT_TRUE(reach(GameState::FactionSelection));
    ASSERT_TRUE(server->wait_for(0, 3, 5s));  // pings flow
    for (const auto& r : server->received()) EXPECT_FALSE(std::holds_alternative<cp::SetSpeed>(r.packet));
}

TEST_F(GameServerTest, TheShipScreenWithoutAnOwnUserStillOffersBack) {
    engine::set_next_state(world(), GameState::ShipSelection);
    client.frames(3);
    EXPECT_EQ(count<client::ecs::ship_selection::ui::ShipSelectUi>(), 1u);
    EXPECT_EQ(count<client::components::ShipSelectButton>(), 0u);
    std::optional<engine::Entity> back;
    for (auto [e, a] : world().query<engine::Entity, const client::ui::back::BackAction>()) back = e;
    ASSERT_TRUE(back);
    client.frames(2);
    client.click(*back);
    EXPECT_TRUE(reach(GameState::ShowLobbies, 2s));
}

}  // namespace
