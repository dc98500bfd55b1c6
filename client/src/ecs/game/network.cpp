#include "ecs/game/network.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>
#include <engine/net/quic_plugin.hpp>
#include <engine/net/resolve_plugin.hpp>
#include <model/model.hpp>
#include <model/user.hpp>
#include <variant>

#include "components.hpp"
#include "resources.hpp"

namespace client::ecs::game::network {

using engine::net::QuicClient;
using engine::net::SocketAddress;
using game_state::GameState;

namespace {

void notify(engine::SystemContext& cx, std::string text) {
    cx.write(resources::NotificationMessage{std::move(text), true});
}

void go_to_fallback(engine::SystemContext& cx) {
    engine::set_next_state(cx.world(), fallback_state(cx.world()));
}

void close_every_connection(engine::SystemContext& cx) {
    auto quic = cx.resource_mut<QuicClient>();
    for (const auto id : quic.read().connection_ids()) quic.bypass_change_detection().close_connection(id);
}

// Forgets everything of the game server the client was connected to: the own id and user, the pending timers and
// lookup, the caches, the users and (outside Game, where the game view does it on leaving) the game world.
void forget_game_server(engine::SystemContext& cx) {
    auto& world = cx.world();
    if (auto own = world.get_resource_mut<resources::OwnId>(); own && own.read().id) own->id.reset();
    auto commands = cx.commands();
    for (auto e : cx.query<engine::Entity>(engine::With<components::OwnUserEntity>{}).entities()) commands.despawn(e);
    for (auto e :
         cx.query<engine::Entity>(engine::With<model::user::Username>{}, engine::With<model::NetworkEntityId>{})
             .entities()) {
        commands.despawn(e);
    }
    const auto* state = world.get_resource<engine::State<GameState>>();
    if (state == nullptr || state->current != GameState::Game) {
        for (auto e : cx.query<engine::Entity>(engine::With<components::GameElement>{}).entities()) commands.despawn(e);
    }
    commands.remove_resource<ConnectionTimer>();
    commands.remove_resource<LoginRequestTimer>();
    commands.remove_resource<PendingLookup>();
    if (auto server_state = world.get_resource_mut<resources::ServerState>();
        server_state && !server_state.read().empty())
        server_state->clear();
}

// Opens the connection to a known address: bind address, verification, default channel, timer.
void open_connection(engine::SystemContext& cx, const SocketAddress& server, const std::string& host) {
    auto opened = cx.resource_mut<QuicClient>().bypass_change_detection().open_connection(
        server, SocketAddress::unspecified_like(server), engine::net::CertificateVerification{host},
        engine::net::ChannelsConfiguration::single_unreliable());
    if (auto* error = std::get_if<engine::net::QuicError>(&opened)) {
        engine::log::warn("Failed to open connection: {}", error->text);
        cx.commands().remove_resource<ConnectionTimer>();
        go_to_fallback(cx);
        return;
    }
    const auto id = std::get<engine::net::ConnectionId>(opened);
    if (auto error = cx.resource_mut<QuicClient>().bypass_change_detection().set_default_channel(id, 0)) {
        engine::log::warn("Failed to open connection: {}", error->text);
        cx.commands().remove_resource<ConnectionTimer>();
        go_to_fallback(cx);
        return;
    }
    cx.commands().insert_resource(ConnectionTimer{
        engine::Timer::from_seconds(static_cast<float>(CONNECTION_TIMEOUT_SECS), engine::TimerMode::Once)});
}

void no_address(engine::SystemContext& cx, const std::string& host) {
    notify(cx, "Failed to resolve server host: " + host);
    cx.commands().remove_resource<ConnectionTimer>();
    go_to_fallback(cx);
}

engine::Duration fixed_delta(engine::SystemContext& cx) {
    return cx.resource<engine::Time<>>().delta();
}

}  // namespace

std::optional<SocketAddress> choose_server_address(const std::vector<SocketAddress>& found) {
    for (const auto& a : found) {
        if (!a.is_ipv6()) return a;
    }
    if (found.empty()) return std::nullopt;
    return found.front();
}

GameState fallback_state(const engine::World& world) {
    const auto* lobby = world.get_resource<resources::LobbyContext>();
    return lobby != nullptr && lobby->lobby_id ? GameState::InLobby : GameState::ShowLobbies;
}

bool game_server_connected(const engine::World& world) {
    const auto* quic = world.get_resource<QuicClient>();
    return quic != nullptr && quic->is_connected();
}

engine::Condition connected_to_game_server() {
    return engine::Condition([](engine::SystemContext& cx) { return game_server_connected(cx.world()); },
                             "connected_to_game_server");
}

void start_connection(engine::SystemContext& cx) {
    engine::log::info("connecting");
    close_every_connection(cx);
    forget_game_server(cx);

    const auto* location = cx.get_resource<resources::ServerLocation>();
    if (location == nullptr) {
        engine::log::warn("Failed to resolve {}: {}", "", "no game server location");
        no_address(cx, "");
        return;
    }
    if (auto address = SocketAddress::parse(location->host, location->port)) {
        open_connection(cx, *address, location->host);
        return;
    }
    // A host name: the lookup runs off the frame; handle_connection takes its answer.
    const auto id =
        cx.resource_mut<engine::net::NameResolver>().bypass_change_detection().lookup(location->host, location->port);
    cx.commands().insert_resource(PendingLookup{id, location->host, location->port});
    cx.commands().insert_resource(ConnectionTimer{
        engine::Timer::from_seconds(static_cast<float>(CONNECTION_TIMEOUT_SECS), engine::TimerMode::Once)});
}

void handle_connection(engine::SystemContext& cx) {
    // 0. The answer of the pending name lookup.
    if (const auto* pending = cx.get_resource<PendingLookup>()) {
        for (const engine::net::NameLookupAnswer& answer : cx.read<engine::net::NameLookupAnswer>()) {
            if (answer.id != pending->id) continue;
            const std::string host = pending->host;
            cx.world().remove_resource<PendingLookup>();
            std::optional<SocketAddress> address;
            if (const auto* error = std::get_if<std::string>(&answer.result)) {
                engine::log::warn("Failed to resolve {}: {}", host, *error);
            } else {
                address = choose_server_address(std::get<std::vector<SocketAddress>>(answer.result));
            }
            if (!address) {
                no_address(cx, host);
            } else {
                open_connection(cx, *address, host);
            }
            return;
        }
    } else {
        (void)cx.read<engine::net::NameLookupAnswer>();
    }

    auto quic = cx.resource_mut<QuicClient>();
    const auto default_id = quic.read().default_connection();

    // 1-2. Established reports.
    bool established = false;
    for (const auto& report : cx.read<engine::net::QuicConnectionEstablished>()) {
        if (default_id && report.get().id == *default_id) {
            established = true;
        } else {
            quic.bypass_change_detection().close_connection(report.get().id);
        }
    }
    if (established) {
        engine::log::info("got connection");
        cx.commands().remove_resource<ConnectionTimer>();
        engine::set_next_state(cx.world(), GameState::LoginGameServer);
        return;
    }

    // 3. Failure reports.
    for (const auto& report : cx.read<engine::net::QuicConnectionFailed>()) {
        if (!default_id || report.get().id != *default_id) {
            quic.bypass_change_detection().close_connection(report.get().id);
            continue;
        }
        cx.commands().remove_resource<ConnectionTimer>();
        engine::log::warn("Connection failed: {}", report.get().error);
        close_every_connection(cx);
        notify(cx, "Connection to the game server failed");
        go_to_fallback(cx);
        return;
    }

    // 4. The connection timer.
    auto timer = cx.get_resource_mut<ConnectionTimer>();
    if (!timer) return;
    timer->timer.tick(fixed_delta(cx));
    if (!timer.read().timer.finished()) return;
    cx.commands().remove_resource<ConnectionTimer>();
    cx.commands().remove_resource<PendingLookup>();
    engine::log::warn("Connection timeout");
    notify(cx, "Connection timeout");
    go_to_fallback(cx);
}

void login(engine::SystemContext& cx) {
    if (cx.resource<resources::OwnId>().id) {
        cx.commands().remove_resource<LoginRequestTimer>();
        engine::set_next_state(cx.world(), GameState::FactionSelection);
        return;
    }
    auto timer = cx.get_resource_mut<LoginRequestTimer>();
    if (!timer) {
        engine::log::info("Trying to join game server...");
        packets::client_packets::Login message;
        if (const auto* credentials = cx.get_resource<resources::LoginCredentials>())
            message.username = credentials->username;
        if (const auto* lobby = cx.get_resource<resources::SelectedLobby>()) message.game_token = lobby->game_token;
        cx.write(ClientPackets{std::move(message)});
        cx.commands().insert_resource(LoginRequestTimer{
            engine::Timer::from_seconds(static_cast<float>(LOGIN_TIMEOUT_SECS), engine::TimerMode::Once)});
        return;
    }
    timer->timer.tick(fixed_delta(cx));
    if (!timer.read().timer.finished()) return;
    engine::log::warn("Login timeout");
    close_every_connection(cx);
    forget_game_server(cx);
    go_to_fallback(cx);
}

void handle_disconnect(engine::SystemContext& cx) {
    if (cx.read<engine::net::QuicConnectionLost>().empty()) return;
    const GameState current = cx.resource<engine::State<GameState>>().current;
    engine::log::info("lost connection in state {}", game_state::name(current));
    forget_game_server(cx);
    // A delayed switch must not take the player anywhere but the lobby screens.
    cx.commands().remove_resource<resources::SwitchGameStateTimer>();
    go_to_fallback(cx);
    notify(cx, "Connection lost, trying to reconnect");
}

void handle_client_events(engine::SystemContext& cx) {
    auto queued = cx.read<ClientPackets>();
    auto quic = cx.resource_mut<QuicClient>();
    // Not connected: the queued messages are dropped, not kept for the next server.
    if (!quic.read().is_connected()) return;
    auto& client = quic.bypass_change_detection();
    const double now = engine::as_secs_f64(cx.resource<engine::Time<engine::Real>>().elapsed());
    if (auto error = client.send_message(packets::client_packets::encode(packets::client_packets::Ping{now}))) {
        engine::log::warn("Failed to send ping packet to server {}", error->text);
    }
    for (const ClientPackets& packet : queued) {
        if (auto error = client.send_message(packets::client_packets::encode(packet))) {
            engine::log::warn("Failed to send client packet to server {}", error->text);
        }
    }
}

void leave_game_server(engine::SystemContext& cx) {
    close_every_connection(cx);
    forget_game_server(cx);
}

std::string u128_text(shared::u128 value) {
    if (value == 0) return "0";
    char digits[40];
    int n = 0;
    while (value != 0) {
        digits[n++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

void NetworkPlugin(engine::App& app) {
    using engine::Phase;
    app.add_plugin(engine::net::QuicClientPlugin{});
    app.add_plugin(engine::net::NameResolverPlugin{});
    app.add_message<ClientPackets>();
    app.add_message<resources::NotificationMessage>();
    app.insert_resource(resources::RoundTripTime{});
    app.init_resource<resources::OwnId>();
    app.init_resource<resources::ServerState>();
    app.init_resource<resources::SelectedLobby>();
    app.init_resource<resources::LobbyContext>();
    app.init_resource<resources::LoginCredentials>();
    app.init_resource<shared::TickCounter>();

    app.on_enter<start_connection>(GameState::ConnectGameServer);
    app.on_enter<leave_game_server>(GameState::ShowLobbies);
    // handle_disconnect last: a loss's fallback is the final state request of the step.
    app.add_system<handle_connection>(Phase::FixedUpdate)
        .run_if(game_state::run_in_game_state(GameState::ConnectGameServer));
    app.add_system<login>(Phase::FixedUpdate).run_if(game_state::run_in_game_state(GameState::LoginGameServer));
    app.add_system<handle_client_events>(Phase::FixedUpdate);
    app.add_system<handle_disconnect>(Phase::FixedUpdate)
        .after(handle_connection)
        .after(login)
        .after(handle_client_events);
    app.add_system<handle_server_messages>(Phase::PostUpdate);
}

}  // namespace client::ecs::game::network
