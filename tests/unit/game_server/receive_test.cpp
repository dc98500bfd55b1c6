// Receiving: tick synchronisation, round-trip smoothing and the last-wins caches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ecs/game/network.hpp"
#include "resources.hpp"

namespace {

using namespace client::ecs::game::network;
namespace sp = packets::server_packets;
using shared::u128;

constexpr u128 U128_MAX = ~u128{0};

TEST(TickSync, CorrectsTheStepByFivePercentTowardOneTickAhead) {
    struct Case {
        u128 local;
        u128 server;
        std::uint8_t rate;
        double rtt;
        std::optional<u128> counter;
        double step;
        u128 assumed;
    } cases[] = {
        // tick rate 20 (S = 0.05), RTT 0.2: k = 2, A = 1002.
        {1000, 1000, 20, 0.2, std::nullopt, 0.0475, 1002},
        {1003, 1000, 20, 0.2, std::nullopt, 0.05, 1002},
        {1005, 1000, 20, 0.2, std::nullopt, 0.0525, 1002},
        {1002, 1000, 20, 0.2, std::nullopt, 0.0475, 1002},
        // 20 ticks apart is still corrected; 21 re-initialises, either way round, without wrapping.
        {1020, 1000, 20, 0.0, std::nullopt, 0.0525, 1000},
        {980, 1000, 20, 0.0, std::nullopt, 0.0475, 1000},
        {1000, 1021, 20, 0.2, u128{1021}, 0.05, 0},
        {1021, 1000, 20, 0.2, u128{1000}, 0.05, 0},
        {5, 1000, 64, 0.0, u128{1000}, 1.0 / 64.0, 0},
        {U128_MAX, 0, 20, 0.0, u128{0}, 0.05, 0},
        {0, U128_MAX, 20, 0.0, U128_MAX, 0.05, 0},
        // A negative, NaN or huge round trip saturates k; the assumed tick never wraps.
        {1000, 1000, 20, -1.0, std::nullopt, 0.0475, 1000},
        {1000, 1000, 20, std::nan(""), std::nullopt, 0.0475, 1000},
        {U128_MAX - 3, U128_MAX - 3, 20, 1e300, std::nullopt, 0.0475, U128_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u128_text(c.local) + " vs " + u128_text(c.server) + " rtt " + std::to_string(c.rtt));
        const TickSync sync = synchronise_ticks(c.local, c.server, c.rate, c.rtt);
        EXPECT_EQ(sync.counter.has_value(), c.counter.has_value());
        if (c.counter && sync.counter) {
            EXPECT_TRUE(*sync.counter == *c.counter) << u128_text(*sync.counter);
        }
        EXPECT_NEAR(sync.step_secs, c.step, 1e-12);
        if (!c.counter) {
            EXPECT_TRUE(sync.assumed == c.assumed) << u128_text(sync.assumed);
        }
    }
}

TEST(TickSync, DecimalTextOfLargeCounts) {
    EXPECT_EQ(u128_text(0), "0");
    EXPECT_EQ(u128_text(1021), "1021");
    EXPECT_EQ(u128_text(U128_MAX), "340282366920938463463374607431768211455");
}

TEST(RoundTrip, SmoothsHalfWayAndRefusesNonFiniteValues) {
    struct Case {
        double rtt, now, sent;
        std::optional<double> expected;
    } cases[] = {
        {0.1, 10.3, 10.0, 0.2},
        {0.0, 5.0, 5.0, 0.0},
        {0.2, 1.0, 1.2, 0.0},
        {0.1, 10.0, std::nan(""), std::nullopt},
        {0.1, 10.0, std::numeric_limits<double>::infinity(), std::nullopt},
        {0.1, 10.0, -std::numeric_limits<double>::infinity(), std::nullopt},
        {0.1, 10.0, std::numeric_limits<double>::max(), 0.5 * (0.1 + 10.0 - std::numeric_limits<double>::max())},
    };
    for (const Case& c : cases) {
        const auto got = smoothed_round_trip(c.rtt, c.now, c.sent);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.sent;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-12);
        }
    }
}

TEST(ServerStateCaches, TheLastMessagePerIdAndCacheWins) {
    client::resources::ServerState caches;
    sp::OwnShip first;
    first.id = 5;
    first.hull_percent = 10;
    sp::OwnShip second = first;
    second.hull_percent = 90;
    sp::OtherShip other;
    other.id = 6;
    sp::HiddenShip hidden;
    hidden.id = 6;
    const sp::Player player{5, {5, "ann", sp::Faction::Team1}, 1, 2};
    sp::Torpedo torpedo;
    torpedo.id = 5;
    const sp::ServerPackets packets[] = {first, second, player, other, hidden, torpedo, sp::Pong{1.0}};
    std::size_t cached = 0;
    for (const auto& p : packets) cached += cache_server_message(caches, p) ? 1 : 0;
    EXPECT_EQ(cached, 6u);  // Pong is no state
    ASSERT_EQ(caches.ships.size(), 2u);
    EXPECT_EQ(std::get<sp::OwnShip>(caches.ships.at(5)).hull_percent, 90);
    EXPECT_TRUE(std::holds_alternative<sp::HiddenShip>(caches.ships.at(6)));
    ASSERT_EQ(caches.players.size(), 1u);  // same id as the ship, another cache
    EXPECT_EQ(std::get<sp::Player>(caches.players.at(5)).user_info.name, "ann");
    EXPECT_EQ(caches.torpedos.size(), 1u);
    EXPECT_TRUE(caches.planets.empty() && caches.phasers.empty() && caches.spatial_force.empty());
    EXPECT_FALSE(caches.empty());
    caches.clear();
    EXPECT_TRUE(caches.empty());
}

TEST(ServerAddress, TheFirstIpv4AddressElseTheFirstOfAny) {
    using engine::net::SocketAddress;
    const auto v4a = *SocketAddress::parse("10.0.0.1", 1);
    const auto v4b = *SocketAddress::parse("10.0.0.2", 1);
    const auto v6a = *SocketAddress::parse("fe80::1", 1);
    const auto v6b = *SocketAddress::parse("fe80::2", 1);
    struct Case {
        std::vector<SocketAddress> found;
        std::optional<SocketAddress> chosen;
    } cases[] = {
        {{v6a, v4a, v6b, v4b}, v4a},
        {{v6b, v6a}, v6b},
        {{v4b}, v4b},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_server_address(c.found), c.chosen);
}

}  // namespace
