// The fake game server seen through the QUIC client, as the game client will see it.
#include "fake_game_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "engine/net/quic.hpp"
#include "support/wait.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine::net;
using namespace std::chrono_literals;
using fakes::FakeGameServer;
namespace sp = packets::server_packets;
namespace cp = packets::client_packets;

class FakeGameServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = fakes::make_test_certs(); }
    static void TearDownTestSuite() {
        if (certs_) std::filesystem::remove_all(certs_->dir);
    }

    void SetUp() override {
        ASSERT_TRUE(certs_);
        fakes::FakeGameServerOptions o;
        o.cert_file = certs_->server_cert.string();
        o.key_file = certs_->server_key.string();
        o.tick_rate = 50;
        o.idle_timeout = 2000ms;
        auto started = FakeGameServer::start(o);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<FakeGameServer>>(started)) << std::get<std::string>(started);
        server_ = std::get<std::unique_ptr<FakeGameServer>>(std::move(started));
        QuicClientConfig c;
        c.ca_bundle = certs_->ca.string();
        c.idle_timeout = 2000ms;
        client_ = std::make_unique<QuicClient>(c);
        const SocketAddress to = server_->address();
        auto id = client_->open_connection(to, SocketAddress::unspecified_like(to), {"127.0.0.1"},
                                           ChannelsConfiguration::single_unreliable());
        ASSERT_TRUE(std::holds_alternative<ConnectionId>(id));
        ASSERT_EQ(client_->set_default_channel(std::get<ConnectionId>(id), 0), std::nullopt);
        test_support::wait_until([&] { return client_->is_connected(); }, 2s);
        ASSERT_TRUE(client_->is_connected());
    }

    void send(const cp::ClientPackets& p) { ASSERT_EQ(client_->send_message(cp::encode(p)), std::nullopt); }

    // Receives until a message satisfies `pred` (and returns it) or the limit passes.
    std::optional<sp::ServerPackets> receive_until(const std::function<bool(const sp::ServerPackets&)>& pred,
                                                   std::chrono::milliseconds limit = 3s) {
        std::optional<sp::ServerPackets> found;
        test_support::wait_until(
            [&] {
                while (auto m = client_->receive_message()) {
                    auto d = sp::decode(*m);
                    EXPECT_TRUE(d.ok());
                    if (d.ok() && pred(d.value())) {
                        found = d.value();
                        return true;
                    }
                }
                return false;
            },
            limit);
        return found;
    }

    template <class T>
    std::optional<T> receive_kind(const std::function<bool(const T&)>& pred = [](const T&) { return true; }) {
        auto m = receive_until(
            [&](const sp::ServerPackets& p) { return std::holds_alternative<T>(p) && pred(std::get<T>(p)); });
        if (!m) return std::nullopt;
        return std::get<T>(*m);
    }

    static inline std::optional<fakes::TestCerts> certs_;
    std::unique_ptr<FakeGameServer> server_;
    std::unique_ptr<QuicClient> client_;
};

TEST_F(FakeGameServerTest, SendsMetadataOnConnect) {
    auto m = receive_kind<sp::Metadata>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, (sp::ServerVersion{0, 2, 0}));
    EXPECT_EQ(m->tick_rate, 50);
    EXPECT_EQ(m->universe_size, (std::pair<std::uint32_t, std::uint32_t>{100000, 100000}));
}

TEST_F(FakeGameServerTest, PlaysTheLoginTeamAndShipConversation) {
    send(cp::Ping{1.5});
    auto pong = receive_kind<sp::Pong>();
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->time, 1.5);

    send(cp::Login{"ann", "token-1", {}});
    auto own = receive_kind<sp::Player>();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->receiver_id, own->user_info.id);
    EXPECT_EQ(own->user_info.name, "ann");
    EXPECT_EQ(own->user_info.faction, sp::Faction::Neutral);
    const std::uint32_t me = own->user_info.id;

    send(cp::JoinTeam{sp::Faction::Team3});
    EXPECT_TRUE(receive_kind<sp::Player>(
        [&](const sp::Player& p) { return p.user_info.id == me && p.user_info.faction == sp::Faction::Team3; }));

    send(cp::Refit{sp::ShipType::Cruiser});
    auto ship = receive_kind<sp::OwnShip>();
    ASSERT_TRUE(ship);
    EXPECT_EQ(ship->user_id, me);
    EXPECT_EQ(ship->shiptype, sp::ShipType::Cruiser);
    // The own ship keeps coming with the ticks.
    EXPECT_TRUE(receive_kind<sp::OwnShip>([&](const sp::OwnShip& s) { return s.id == ship->id; }));

    ASSERT_TRUE(server_->wait_for(9, 1, 1s));  // Refit
    const auto got = server_->received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].packet, cp::ClientPackets{cp::Ping{1.5}});
    EXPECT_EQ(got[1].packet, (cp::ClientPackets{cp::Login{"ann", "token-1", {0, 2, 0}}}));
    EXPECT_EQ(got[2].packet, cp::ClientPackets{cp::JoinTeam{sp::Faction::Team3}});
    EXPECT_EQ(got[3].packet, cp::ClientPackets{cp::Refit{sp::ShipType::Cruiser}});
    const auto users = server_->users();
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users.begin()->second.game_token, "token-1");
}

TEST_F(FakeGameServerTest, StreamsTheScriptedWorldToLoggedInPlayers) {
    server_->set_world(fakes::ScriptedWorld::demo());
    // Nothing of the world before the login.
    EXPECT_FALSE(
        receive_until([](const sp::ServerPackets& p) { return std::holds_alternative<sp::Planet>(p); }, 100ms));
    send(cp::Login{"ann", "", {}});
    auto own = receive_kind<sp::Player>([](const sp::Player& p) { return p.receiver_id == p.user_info.id; });
    ASSERT_TRUE(own);
    // Player, Planet, OtherShip, Phaser, SpatialForceBeam, Torpedo.
    constexpr std::array<std::size_t, 6> kWorldKinds = {3, 4, 6, 8, 9, 10};
    std::set<std::size_t> kinds;
    auto all = receive_until([&](const sp::ServerPackets& p) {
        if (const auto* other = std::get_if<sp::Player>(&p);
            other != nullptr && other->user_info.id != own->user_info.id) {
            EXPECT_EQ(other->receiver_id, own->user_info.id);
        }
        kinds.insert(p.index());
        return std::all_of(kWorldKinds.begin(), kWorldKinds.end(), [&](std::size_t k) { return kinds.count(k) != 0; });
    });
    ASSERT_TRUE(all);
}

TEST_F(FakeGameServerTest, RefusesAVersionAndCountsUndecodableMessages) {
    server_->refuse_version({1, 4, 2});
    send(cp::Login{"ann", "", {}});
    auto refusal = receive_kind<sp::ServerVersion>();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, (sp::ServerVersion{1, 4, 2}));
    EXPECT_TRUE(server_->users().empty());

    const std::uint8_t garbage[] = {0xFF, 0x01};
    ASSERT_EQ(client_->send_message(garbage), std::nullopt);
    test_support::wait_until([&] { return server_->undecodable() != 0; }, 1s);
    EXPECT_EQ(server_->undecodable(), 1u);
    EXPECT_EQ(server_->received().size(), 1u);
}

TEST_F(FakeGameServerTest, ClosingReportsLostToTheClient) {
    server_->close_all("shutting down");
    // The established report comes first, then the loss.
    const bool lost = test_support::wait_until(
        [&] {
            bool seen = false;
            for (const auto& e : client_->poll_events()) seen |= std::holds_alternative<QuicConnectionLost>(e);
            return seen;
        },
        2s);
    EXPECT_TRUE(lost);
    EXPECT_FALSE(client_->is_connected());
}

}  // namespace
