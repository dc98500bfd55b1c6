#pragma once
// The full world as the game server sends it on one tick: 32 players, 64 ships (the first the own
// ship of player 1, the receiver), 256 torpedoes, 40 planets and 50 phasers, as state messages.

#include <cmath>
#include <cstdint>
#include <packets/server_packets.hpp>
#include <string>
#include <vector>

namespace bench_common {

namespace sp = packets::server_packets;

inline constexpr std::uint32_t kPlayers = 32, kShips = 64, kTorpedoes = 256, kPlanets = 40, kPhasers = 50;
// Network ids: player 1 (the receiver) owns ship kFirstShip.
inline constexpr std::uint32_t kOwnUser = 1, kFirstShip = 1000, kFirstTorpedo = 2000, kFirstPlanet = 3000,
                               kFirstPhaser = 4000;

// The state messages of server tick `tick`: ships and torpedoes move on along their headings, the own
// ship's gauges change from tick to tick; tick 0 is where everything starts.
inline std::vector<sp::ServerPackets> server_frame(std::uint32_t tick = 0) {
    const float t = static_cast<float>(tick);
    std::vector<sp::ServerPackets> out;
    out.reserve(kPlayers + kShips + kTorpedoes + kPlanets + kPhasers);
    for (std::uint32_t i = 0; i < kPlayers; ++i) {
        out.push_back(sp::Player{
            kOwnUser, {kOwnUser + i, "player" + std::to_string(i), static_cast<sp::Faction>(i % 4)}, 10 * i, i});
    }
    for (std::uint32_t i = 0; i < kShips; ++i) {
        // On a spiral around the own ship, so that the zoom view and the minimap both hold some.
        const float a = static_cast<float>(i) * 0.7f, r = 200.0f * static_cast<float>(i);
        const float heading = static_cast<float>(i * 17 % 360);
        const float velocity = 2.0f + static_cast<float>(i % 3);
        const float rad = heading * 0.017453292f;
        const sp::Position at{std::cos(a) * r + std::sin(rad) * velocity * t,
                              std::sin(a) * r + std::cos(rad) * velocity * t};
        const auto type = static_cast<sp::ShipType>(i % 6);
        std::uint16_t status = sp::ShipStatusSet::SHIELDS_UP;
        if (i > 0 && i < 8) status |= sp::ShipStatusSet::SPATIAL_FORCE_ACTIVE;
        if (i % 7 == 3) status |= sp::ShipStatusSet::REPAIRING;
        if (i == 0) {
            sp::OwnShip s;
            s.id = kFirstShip;
            s.user_id = kOwnUser;
            s.shiptype = type;
            s.shipstatus = sp::ShipStatusSet{status};
            s.position = at;
            s.direction = heading;
            s.kills = 1.5f;
            s.velocity = velocity;
            s.max_velocity = 9;
            s.velocity_percent = static_cast<std::uint8_t>(tick % 101);
            s.energy_percent = static_cast<std::uint8_t>(100 - tick % 101);
            s.shield_percent = static_cast<std::uint8_t>((50 + tick) % 101);
            s.hull_percent = static_cast<std::uint8_t>((70 + 3 * tick) % 101);
            s.engine_heat_percent = static_cast<std::uint8_t>((20 + 2 * tick) % 101);
            s.torpedo_heat_percent = static_cast<std::uint8_t>((60 + tick) % 101);
            s.phaser_heat_percent = static_cast<std::uint8_t>((30 + 5 * tick) % 101);
            s.armies = 2;
            s.armies_percent = 40;
            s.scan_range = 8000;
            s.cloak_scan_range = 3000;
            out.push_back(s);
            continue;
        }
        sp::OtherShip s;
        s.id = kFirstShip + i;
        s.user_id = kOwnUser + i % kPlayers;
        s.shiptype = type;
        s.shipstatus = sp::ShipStatusSet{status};
        s.position = at;
        s.direction = heading;
        s.kills = 0.5f * static_cast<float>(i);
        s.velocity = velocity;
        s.shield_percent = static_cast<std::uint8_t>(i % 101);
        s.armies = static_cast<std::uint8_t>(i % 5);
        out.push_back(s);
    }
    for (std::uint32_t i = 0; i < kTorpedoes; ++i) {
        const float heading = static_cast<float>(i % 360);
        const float rad = heading * 0.017453292f;
        out.push_back(sp::Torpedo{kFirstTorpedo + i,
                                  3000,
                                  sp::TorpedoStatus::Armed,
                                  static_cast<sp::Faction>(i % 4),
                                  kFirstShip + i % kShips,
                                  {-8000.0f + 60.0f * static_cast<float>(i) + std::sin(rad) * 12.0f * t,
                                   2000.0f * std::sin(static_cast<float>(i) * 0.1f) + std::cos(rad) * 12.0f * t},
                                  heading,
                                  12,
                                  i % 5 == 0});
    }
    for (std::uint32_t i = 0; i < kPlanets; ++i) {
        out.push_back(
            sp::Planet{kFirstPlanet + i,
                       {-45000.0f + 2300.0f * static_cast<float>(i), 30000.0f * std::sin(static_cast<float>(i))},
                       static_cast<std::uint8_t>(i),
                       static_cast<sp::Faction>(i % 4),
                       static_cast<std::uint8_t>(i % 7),
                       "Planet" + std::to_string(i)});
    }
    for (std::uint32_t i = 0; i < kPhasers; ++i) {
        out.push_back(
            sp::Phaser{kFirstPhaser + i, 800, {100.0f * static_cast<float>(i), -3000.0f}, kFirstShip + i % kShips});
    }
    return out;
}

}  // namespace bench_common
