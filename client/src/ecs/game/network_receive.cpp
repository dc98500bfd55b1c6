// Receiving: the drain of the server's messages, the round trip, the tick clock and the server-state caches.
#include <cmath>
#include <engine/core/log.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>
#include <engine/net/quic.hpp>
#include <limits>
#include <packets/server_packets.hpp>

#include "ecs/game/network.hpp"
#include "resources.hpp"

namespace client::ecs::game::network {

namespace sp = packets::server_packets;
using shared::u128;

namespace {

constexpr u128 U128_MAX = ~u128{0};

// floor(x) as u128: negative or NaN gives 0, too large the maximum.
u128 saturating_u128(double x) {
    if (!(x > 0.0)) return 0;
    const double f = std::floor(x);
    if (f >= 340282366920938463463374607431768211455.0) return U128_MAX;
    return static_cast<u128>(f);
}

u128 saturating_add(u128 a, u128 b) {
    return a > U128_MAX - b ? U128_MAX : a + b;
}

double real_now(engine::SystemContext& cx) {
    return engine::as_secs_f64(cx.resource<engine::Time<engine::Real>>().elapsed());
}

// Puts the state messages into their caches; true for those, false for the rest.
struct Cacher {
    resources::ServerState& caches;

    bool operator()(const sp::Player& p) {
        caches.players.insert_or_assign(p.user_info.id, p);
        return true;
    }
    bool operator()(const sp::Planet& p) {
        caches.planets.insert_or_assign(p.id, p);
        return true;
    }
    bool operator()(const sp::OwnShip& s) {
        caches.ships.insert_or_assign(s.id, s);
        return true;
    }
    bool operator()(const sp::OtherShip& s) {
        caches.ships.insert_or_assign(s.id, s);
        return true;
    }
    bool operator()(const sp::HiddenShip& s) {
        caches.ships.insert_or_assign(s.id, s);
        return true;
    }
    bool operator()(const sp::Torpedo& t) {
        caches.torpedos.insert_or_assign(t.id, t);
        return true;
    }
    bool operator()(const sp::Phaser& p) {
        caches.phasers.insert_or_assign(p.id, p);
        return true;
    }
    bool operator()(const sp::SpatialForceBeam& b) {
        caches.spatial_force.insert_or_assign(b.id, b);
        return true;
    }
    template <class Other>
    bool operator()(const Other&) {
        return false;
    }
};

// Handles the messages that are not state: round trip, metadata, game messages, version refusal.
struct Drain {
    engine::SystemContext& cx;
    double now;

    void operator()(const sp::Pong& pong) {
        auto rtt = cx.resource_mut<resources::RoundTripTime>();
        // A non-finite echo would poison the smoothed value for good.
        if (!std::isfinite(pong.time)) return;
        const auto next = smoothed_round_trip(rtt.read().value, now, pong.time);
        if (next && *next != rtt.read().value) rtt->value = *next;
    }
    void operator()(const sp::Metadata& metadata) {
        cx.commands().insert_resource(resources::Metadata{metadata.version, metadata.universe_size});
        if (metadata.tick_rate == 0) return;
        auto counter = cx.resource_mut<shared::TickCounter>();
        const double rtt = cx.resource<resources::RoundTripTime>().value;
        const TickSync sync = synchronise_ticks(counter.read().value, metadata.tick_count, metadata.tick_rate, rtt);
        if (sync.counter) {
            engine::log::info("Initialising local tick counter with server ticks: {}", u128_text(metadata.tick_count));
            if (counter.read().value != *sync.counter) counter->value = *sync.counter;
        } else {
            engine::log::trace(
                "Local tick counter: {},  assumed server tick count: {}, applying local tick step correction: {}",
                u128_text(counter.read().value), u128_text(sync.assumed), sync.correction_secs);
        }
        cx.resource_mut<engine::Time<engine::Fixed>>()->set_timestep_seconds(sync.step_secs);
    }
    void operator()(const sp::Message& message) {
        if (auto buffer = cx.get_resource_mut<resources::MessageBuffer>()) {
            resources::push_message(*buffer, resources::Message{message.text, message.faction, now});
        }
    }
    void operator()(const sp::ServerVersion& v) {
        engine::log::warn("Server version {}.{}.{} is incompatible with this client {}", v.major, v.minor, v.patch,
                          packets::client_packets::debug_string(packets::client_packets::ClientVersion{}));
        engine::set_next_state(cx.world(), game_state::GameState::ShowLobbies);
        cx.write(resources::NotificationMessage{
            "Client is outdated, the server needs version " + std::to_string(v.major) + "." + std::to_string(v.minor),
            true});
    }
    template <class State>
    void operator()(const State&) {}
};

}  // namespace

bool cache_server_message(resources::ServerState& caches, const sp::ServerPackets& packet) {
    return std::visit(Cacher{caches}, packet);
}

std::optional<double> smoothed_round_trip(double rtt, double now, double sent) {
    const double next = 0.5 * (rtt + now - sent);
    if (!std::isfinite(next)) return std::nullopt;
    return next;
}

TickSync synchronise_ticks(u128 local, u128 server, std::uint8_t tick_rate, double rtt) {
    const double step = 1.0 / static_cast<double>(tick_rate);
    TickSync out;
    const u128 difference = local > server ? local - server : server - local;
    if (difference > 20) {
        out.counter = server;
        out.step_secs = step;
        return out;
    }
    const u128 k = saturating_u128(0.5 * rtt / step);
    out.assumed = saturating_add(server, k);
    if (local <= out.assumed) {
        out.correction_secs = -step / 20.0;
    } else if (local - out.assumed == 1) {
        out.correction_secs = 0.0;
    } else {
        out.correction_secs = step / 20.0;
    }
    out.step_secs = step + out.correction_secs;
    return out;
}

void handle_server_messages(engine::SystemContext& cx) {
    auto& world = cx.world();
    auto caches = world.resource_mut<resources::ServerState>();
    auto quic_mut = world.get_resource_mut<engine::net::QuicClient>();
    if (!quic_mut || !quic_mut.read().is_connected()) {
        // No connection: nothing of the last one may be reconciled again.
        if (!caches.read().empty()) caches->clear();
        return;
    }
    auto& quic = quic_mut.bypass_change_detection();
    auto& state = caches.get();
    state.clear();
    Drain drain{cx, real_now(cx)};
    while (auto bytes = quic.receive_message()) {
        auto decoded = sp::decode(*bytes);
        if (!decoded) {
            engine::log::error("try_receive_message: {}", decoded.error().message);
            break;
        }
        if (!cache_server_message(state, decoded.value())) std::visit(drain, decoded.value());
    }
}

}  // namespace client::ecs::game::network
