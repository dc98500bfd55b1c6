#pragma once
// Fake game server over QUIC: decodes and records every client message, answers Ping with Pong, sends
// Metadata on connect and every second, answers Login with the player's own Player (or ServerVersion when
// refusing), answers JoinTeam and Refit by updating the own user and streaming OwnShip, and streams a
// scripted world at its tick rate. Knobs switch single answers off; it can go silent or close the connections.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "fake_arena.hpp"
#include "packets/client_packets.hpp"
#include "packets/server_packets.hpp"
#include "quic_test_server.hpp"

namespace fakes {

namespace sp = packets::server_packets;
namespace cp = packets::client_packets;

/// What the server streams every tick to every logged-in player, besides the player's own user and ship.
/// `Player` messages get the receiver's id filled in.
struct ScriptedWorld {
    std::vector<sp::Player> players;
    std::vector<sp::Planet> planets;
    std::vector<sp::OtherShip> ships;
    std::vector<sp::HiddenShip> hidden_ships;
    std::vector<sp::Torpedo> torpedoes;
    std::vector<sp::Phaser> phasers;
    std::vector<sp::SpatialForceBeam> beams;

    /// A small universe: four planets, two other players with a ship each, a torpedo, a phaser, a beam.
    static ScriptedWorld demo();
};

struct FakeGameServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
    std::string cert_file;
    std::string key_file;
    std::chrono::milliseconds idle_timeout{5000};
    std::string alpn{engine::net::kGameAlpn};  // another protocol refuses every client
    std::uint8_t tick_rate = 20;
    sp::ServerVersion version{0, 2, 0};
    std::pair<std::uint32_t, std::uint32_t> universe_size{100000, 100000};
    /// With an arena, own ships obey the players' commands, shots fly, rivals move, fire and can be hit, and
    /// ships dock at their team's starbases; without one, the own ship stands still and the scripted world is
    /// all there is.
    std::optional<ArenaOptions> arena;
    /// With an arena: starbases that take ships of their team.
    std::vector<ArenaStarbase> starbases;
};

/// What the server answers and sends by itself; everything on by default.
struct FakeGameServerKnobs {
    bool answer_login = true;      // Login: the own Player (or ServerVersion when refusing)
    bool answer_join_team = true;  // JoinTeam: the user joins and the own Player follows
    bool answer_refit = true;      // Refit: the user gets the ship and OwnShip follows
    bool answer_ping = true;       // Ping: Pong
    bool send_metadata = true;     // Metadata on connect and every second
};

struct ReceivedMessage {
    PeerId peer = 0;
    cp::ClientPackets packet;
};

/// One logged-in player as the server sees it.
struct FakeUser {
    std::uint32_t id = 0;
    std::string name;
    std::string game_token;
    sp::Faction faction = sp::Faction::Neutral;
    std::uint32_t kills_total = 0;
    std::uint32_t loss_total = 0;
    std::optional<sp::OwnShip> ship;
};

class FakeGameServer {
public:
    static std::variant<std::unique_ptr<FakeGameServer>, std::string> start(const FakeGameServerOptions& options);
    ~FakeGameServer();

    std::uint16_t port() const;
    engine::net::SocketAddress address() const;

    /// Every decoded client message, in arrival order.
    std::vector<ReceivedMessage> received() const;
    /// Messages that did not decode.
    std::size_t undecodable() const;
    /// Waits until `count` messages of variant `index` were received; false on time-out.
    bool wait_for(std::size_t variant_index, std::size_t count, std::chrono::milliseconds timeout) const;
    /// Logged-in users by peer.
    std::map<PeerId, FakeUser> users() const;
    /// Peers with an established connection.
    std::vector<PeerId> peers() const;

    /// Replaces the world streamed every tick.
    void set_world(ScriptedWorld world);
    /// Sends one message to every connected peer at once.
    void send_to_all(const sp::ServerPackets& packet);
    /// Replaces the knobs; takes effect with the next message or tick.
    void set_knobs(FakeGameServerKnobs knobs);
    /// The kill and loss totals of every user, present and future.
    void set_totals(std::uint32_t kills, std::uint32_t losses);
    /// From now on, answers Login with ServerVersion `version` instead of the own Player.
    void refuse_version(sp::ServerVersion version);
    /// Drops everything and sends nothing, as if vanished; peers see an idle timeout.
    void go_silent();
    /// Arena only: destroys every own ship at once; the players may refit afterwards.
    void destroy_own_ships();
    /// Closes every connection with a CONNECTION_CLOSE.
    void close_all(const std::string& reason);
    void stop();

private:
    FakeGameServer() = default;
    void on_connected(PeerId peer);
    void on_datagram(PeerId peer, std::span<const std::uint8_t> bytes);
    void on_disconnected(PeerId peer);
    void on_tick();
    void send(PeerId peer, const sp::ServerPackets& packet);
    sp::Metadata metadata() const;
    sp::Player own_player(const FakeUser& user) const;

    FakeGameServerOptions options_;
    std::unique_ptr<QuicTestServer> quic_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<ReceivedMessage> received_;
    std::size_t undecodable_ = 0;
    std::map<PeerId, FakeUser> users_;
    ScriptedWorld world_;
    std::optional<sp::ServerVersion> refuse_;
    FakeGameServerKnobs knobs_;
    std::pair<std::uint32_t, std::uint32_t> totals_{0, 0};
    std::uint64_t tick_count_ = 0;
    std::uint32_t next_user_id_ = 100;
    std::uint32_t next_ship_id_ = 500;
    std::unique_ptr<FakeArena> arena_;
};

}  // namespace fakes
