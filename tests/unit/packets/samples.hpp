/*
 * Builds fixed lists of packets, one list per direction, for tests to loop over. Each list is a
 * vector of the direction's variant type and is rebuilt on every call, so a test may change its
 * copy freely. Values sit on the edges where the encoded width changes, so altering a number can
 * silently drop a case.
 */
#pragma once
// Test helpers: one or more sample values of every message variant, with values that exercise
// every varint width, signed and non-ASCII data.

#include <cmath>
#include <limits>
#include <vector>

#include "packets/client_packets.hpp"
#include "packets/server_packets.hpp"

namespace packets::testing {

// A varint up to 250 fits in one byte, and larger values take a marker plus 2, 4, 8 or 16 bytes.
// Hence the pairs 250 and 251, 65535 and 65536, and 4294967295 and 4294967296.
inline std::vector<server_packets::ServerPackets> server_samples() {
    namespace s = server_packets;
    using model::faction::Faction;
    using model::ship::ShipType;
    using model::torpedo::TorpedoStatus;
    // The cast has to come before the shift, because shifting a plain int by 100 bits is
    // undefined. The result exceeds 64 bits, so it needs the 16-byte form.
    const u128 big = (u128{1} << 100) + 12345;
    return {
        s::Pong{1.5},
        s::Pong{-0.0},
        s::Metadata{{0, 2, 0}, 64, 1000, {100000, 100000}},
        s::Metadata{{255, 0, 7}, 0, big, {0, 4294967295u}},
        s::Message{"Team 2 took Rigel", Faction::Team2},
        s::Message{"", Faction::Unknown},
        s::Player{7, {7, "ab", Faction::Team2}, 300, 0},
        s::Player{70000, {4294967295u, "Zoë 船", Faction::Neutral}, 65535, 65536},
        s::Planet{3, {-12000.5f, 33000.25f}, 0x3D, Faction::Team4, 17, "Earth"},
        s::OwnShip{251,
                   9,
                   ShipType::Starbase,
                   {0x0315},
                   {1.0f, -2.0f},
                   359.5f,
                   2.5f,
                   1e6f,
                   100,
                   3.25f,
                   99,
                   12,
                   80,
                   70,
                   60,
                   50,
                   40,
                   6,
                   30,
                   5000,
                   65535},
        s::OtherShip{1000, 2, ShipType::Cruiser, {0x0104}, {5.0f, 6.0f}, 90.0f, 0.0f, 9.0f, 100, 0},
        s::HiddenShip{12, 13, ShipType::Scout, {0x0002}, 1.0f, 255},
        s::Phaser{40, 250, {7.0f, 8.0f}, 251},
        s::SpatialForceBeam{41, 4294967296ull, {-1.0f, -1.0f}, 2, SpatialForceKind::Pressure},
        s::Torpedo{42,
                   18446744073709551615ull,
                   TorpedoStatus::Exploded,
                   Faction::Team3,
                   7,
                   {100.0f, 200.0f},
                   45.0f,
                   12.0f,
                   true},
        s::ServerVersion{1, 4, 2},
    };
}

// The 300-character string has a length above 250, so its size no longer fits a one-byte varint,
// while the empty string and empty list cover length zero.
inline std::vector<client_packets::ClientPackets> client_samples() {
    namespace c = client_packets;
    using model::faction::Faction;
    using model::ship::ShipType;
    return {
        c::Ping{2.0},
        c::CommandB{},
        c::JoinTeam{Faction::Team3},
        c::Detonate{},
        c::CommandD{},
        c::CommandShiftD{},
        c::Login{"ann", "", {}},
        c::Login{"ünïcode", std::string(300, 't'), {9, 8, 7}},
        c::Message{"hello", Faction::Team4},
        c::Orbit{},
        c::Refit{ShipType::Starbase},
        c::Repair{},
        c::Command11{},
        c::SetDirection{359.75f},
        c::SetSpeed{4.0f},
        c::FirePhaser{{-500.0f, 250.5f}},
        c::FireTorpedo{12.5f},
        c::FireAtPosition{{1e9f, -1e-9f}},
        c::CommandArrowDown{},
        c::CommandArrowUp{},
        c::Cloak{},
        c::Command20{},
        c::Shields{},
        c::SpatialForce{{1.0f, 2.0f}, SpatialForceKind::Pressure},
    };
}

}  // namespace packets::testing
