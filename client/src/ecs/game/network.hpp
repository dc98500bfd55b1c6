#pragma once
// The game-server connection: opens the QUIC connection to the lobby's game server, logs in, sends a Ping and
// every queued client message on each fixed step, drains the server's messages each frame, and falls back to
// the lobby screens when the connection cannot be made, is lost, or the login gets no answer.
//
// Client messages: write a `packets::client_packets::ClientPackets` message (registered here, the one queue
// every feature sends through); the next fixed step while connected sends it, otherwise it is dropped.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/timer.hpp>
#include <engine/net/resolve.hpp>
#include <optional>
#include <packets/client_packets.hpp>
#include <packets/server_packets.hpp>
#include <shared/tick_counter.hpp>
#include <string>
#include <vector>

#include "game_state.hpp"

namespace client::resources {
struct ServerState;
}

namespace client::ecs::game::network {

using ClientPackets = packets::client_packets::ClientPackets;

// Game time a connection attempt may take: 40 s.
inline constexpr double CONNECTION_TIMEOUT_SECS = 40.0;
// Game time the login may take: 10 s.
inline constexpr double LOGIN_TIMEOUT_SECS = 10.0;

// Exists from the start of a connection attempt until it succeeds, fails or times out.
struct ConnectionTimer {
    engine::Timer timer;
};

// Exists from sending Login until the login succeeds or times out.
struct LoginRequestTimer {
    engine::Timer timer;
};

// The name lookup a connection attempt waits for.
struct PendingLookup {
    engine::net::LookupId id = 0;
    std::string host;
    std::uint16_t port = 0;
};

// InLobby when LobbyContext holds a lobby id, otherwise ShowLobbies.
game_state::GameState fallback_state(const engine::World& world);

// True while the default connection is established.
bool game_server_connected(const engine::World& world);
engine::Condition connected_to_game_server();

// Entering ConnectGameServer: closes every connection, finds the server's address (a lookup for a host name)
// and opens the connection.
void start_connection(engine::SystemContext& cx);
// Fixed step while ConnectGameServer: the lookup's answer, the connection reports and the 40 s timer.
void handle_connection(engine::SystemContext& cx);
// Fixed step while LoginGameServer: sends Login once, waits 10 s for the own user.
void login(engine::SystemContext& cx);
// Fixed step, last: a lost connection falls back to the lobby screens.
void handle_disconnect(engine::SystemContext& cx);
// Fixed step: Ping and the queued client messages, while connected; dropped otherwise.
void handle_client_events(engine::SystemContext& cx);
// Entering ShowLobbies: closes every connection and forgets the game server's world.
void leave_game_server(engine::SystemContext& cx);
// Post-update: drains the received messages into the caches, the round trip, the tick clock and the messages.
void handle_server_messages(engine::SystemContext& cx);

// The address to connect to from a lookup's results: the first IPv4 address, else the first of any family.
std::optional<engine::net::SocketAddress> choose_server_address(const std::vector<engine::net::SocketAddress>& found);

// Puts a state message into its cache under its id, replacing an earlier one; false for other messages.
bool cache_server_message(resources::ServerState& caches, const packets::server_packets::ServerPackets& packet);

// The smoothed round trip 0.5 * (rtt + now - sent); none when the result is not finite.
std::optional<double> smoothed_round_trip(double rtt, double now, double sent);

// What one Metadata does to the local tick clock.
struct TickSync {
    std::optional<shared::u128> counter;  // the new counter, when re-initialised
    double step_secs = 0.0;               // the new fixed step
    shared::u128 assumed = 0;             // the assumed server tick (when not re-initialised)
    double correction_secs = 0.0;
};
// Synchronises local tick `local` with server tick `server` at `tick_rate` (not 0) and round trip `rtt`.
TickSync synchronise_ticks(shared::u128 local, shared::u128 server, std::uint8_t tick_rate, double rtt);

// Decimal text of a u128.
std::string u128_text(shared::u128 value);

// The QUIC client, the name lookups, the client-message queue, RoundTripTime and the systems above.
void NetworkPlugin(engine::App& app);

}  // namespace client::ecs::game::network
