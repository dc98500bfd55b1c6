#pragma once
// Every message the client can send to the game server, one per transport message.
//
// The client encodes them with `encode`; `decode` is the server side of the same format (fake game
// servers and tests use it).

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "model/faction.hpp"
#include "model/moving.hpp"
#include "model/ship.hpp"
#include "packets/encoding.hpp"
#include "packets/spatial_force_kind.hpp"

namespace packets::client_packets {

using model::faction::Faction;
using model::moving::Position;
using model::ship::ShipType;
using packets::SpatialForceKind;

// The client's own version; a default value is this client's version, 0.2.0.
struct ClientVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 2;
    std::uint8_t patch = 0;
    bool operator==(const ClientVersion&) const = default;
};

// The debug form "ClientVersion(0, 2, 0)".
std::string debug_string(const ClientVersion& version);

// 0: the client's real elapsed time in seconds.
struct Ping {
    double time = 0.0;
    bool operator==(const Ping&) const = default;
};
// 1
struct CommandB {
    bool operator==(const CommandB&) const = default;
};
// 2: the chosen team.
struct JoinTeam {
    Faction faction = Faction::Team1;
    bool operator==(const JoinTeam&) const = default;
};
// 3
struct Detonate {
    bool operator==(const Detonate&) const = default;
};
// 4
struct CommandD {
    bool operator==(const CommandD&) const = default;
};
// 5
struct CommandShiftD {
    bool operator==(const CommandShiftD&) const = default;
};
// 6
struct Login {
    std::string username;
    std::string game_token;
    ClientVersion version;
    bool operator==(const Login&) const = default;
};
// 7
struct Message {
    std::string text;
    Faction faction = Faction::Team1;
    bool operator==(const Message&) const = default;
};
// 8
struct Orbit {
    bool operator==(const Orbit&) const = default;
};
// 9: the chosen ship class.
struct Refit {
    ShipType ship_type = ShipType::Scout;
    bool operator==(const Refit&) const = default;
};
// 10
struct Repair {
    bool operator==(const Repair&) const = default;
};
// 11
struct Command11 {
    bool operator==(const Command11&) const = default;
};
// 12: heading in degrees, [0, 360).
struct SetDirection {
    float direction = 0.0f;
    bool operator==(const SetDirection&) const = default;
};
// 13: requested speed, speed units.
struct SetSpeed {
    float speed = 0.0f;
    bool operator==(const SetSpeed&) const = default;
};
// 14: world point aimed at.
struct FirePhaser {
    Position position;
    bool operator==(const FirePhaser&) const = default;
};
// 15: heading in degrees from the own ship toward the cursor.
struct FireTorpedo {
    float direction = 0.0f;
    bool operator==(const FireTorpedo&) const = default;
};
// 16: world point under the cursor.
struct FireAtPosition {
    Position position;
    bool operator==(const FireAtPosition&) const = default;
};
// 17
struct CommandArrowDown {
    bool operator==(const CommandArrowDown&) const = default;
};
// 18
struct CommandArrowUp {
    bool operator==(const CommandArrowUp&) const = default;
};
// 19
struct Cloak {
    bool operator==(const Cloak&) const = default;
};
// 20
struct Command20 {
    bool operator==(const Command20&) const = default;
};
// 21
struct Shields {
    bool operator==(const Shields&) const = default;
};
// 22: world point and beam kind.
struct SpatialForce {
    Position position;
    SpatialForceKind kind = SpatialForceKind::Tractor;
    bool operator==(const SpatialForce&) const = default;
};

// Alternatives in wire-index order.
using ClientPackets =
    std::variant<Ping, CommandB, JoinTeam, Detonate, CommandD, CommandShiftD, Login, Message, Orbit, Refit, Repair,
                 Command11, SetDirection, SetSpeed, FirePhaser, FireTorpedo, FireAtPosition, CommandArrowDown,
                 CommandArrowUp, Cloak, Command20, Shields, SpatialForce>;

// Number of ClientPackets variants.
inline constexpr std::uint32_t variant_count = 23;

// The bytes of one transport message; cannot fail.
Bytes encode(const ClientPackets& packet);
// Appends the encoding to `out`.
void encode_into(const ClientPackets& packet, Bytes& out);
// The message in the bytes of one transport message, or why it is rejected (server side).
DecodeResult<ClientPackets> decode(std::span<const std::uint8_t> bytes);

}  // namespace packets::client_packets
