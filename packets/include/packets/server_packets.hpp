#pragma once
// Every message the game server sends, one per transport message.
//
// The client decodes them with `decode`; `encode` is the server side of the same format (fake game
// servers and tests use it).

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "model/faction.hpp"
#include "model/moving.hpp"
#include "model/ship.hpp"
#include "model/shipstatus.hpp"
#include "model/torpedo.hpp"
#include "packets/encoding.hpp"
#include "packets/spatial_force_kind.hpp"

namespace packets::server_packets {

using model::faction::Faction;
using model::moving::Position;
using model::ship::ShipType;
using model::shipstatus::ShipStatusSet;
using model::torpedo::TorpedoStatus;
using packets::SpatialForceKind;

// A server version: three raw bytes.
struct ServerVersion {
    std::uint8_t major = 0;
    std::uint8_t minor = 0;
    std::uint8_t patch = 0;
    bool operator==(const ServerVersion&) const = default;
};

// 0: the client's real elapsed time in seconds from its Ping, echoed back.
struct Pong {
    double time = 0.0;
    bool operator==(const Pong&) const = default;
};

// 1: the server's version, tick rate (0 = none given), tick count and universe size (x, y).
struct Metadata {
    ServerVersion version;
    std::uint8_t tick_rate = 0;
    u128 tick_count = 0;
    std::pair<std::uint32_t, std::uint32_t> universe_size{0, 0};
    bool operator==(const Metadata&) const = default;
};

// 2: a game message and the faction it belongs to.
struct Message {
    std::string text;
    Faction faction = Faction::Team1;
    bool operator==(const Message&) const = default;
};

// Who a user is.
struct UserInfo {
    std::uint32_t id = 0;
    std::string name;
    Faction faction = Faction::Team1;
    bool operator==(const UserInfo&) const = default;
};

// 3: one per user; receiver_id == user_info.id when it describes the receiver itself.
struct Player {
    std::uint32_t receiver_id = 0;
    UserInfo user_info;
    std::uint32_t kills_total = 0;
    std::uint32_t loss_total = 0;
    bool operator==(const Player&) const = default;
};

// 4: a planet.
struct Planet {
    std::uint32_t id = 0;
    Position position;
    std::uint8_t flags = 0;
    Faction faction = Faction::Team1;
    std::uint8_t armies = 0;
    std::string name;
    bool operator==(const Planet&) const = default;
};

// 5: the receiving player's own ship.
struct OwnShip {
    std::uint32_t id = 0;
    std::uint32_t user_id = 0;
    ShipType shiptype = ShipType::Scout;
    ShipStatusSet shipstatus;
    Position position;
    float direction = 0.0f;
    float kills = 0.0f;
    float damage_dealt = 0.0f;
    std::uint8_t energy_percent = 0;
    float velocity = 0.0f;
    std::uint8_t velocity_percent = 0;
    std::uint16_t max_velocity = 0;
    std::uint8_t shield_percent = 0;
    std::uint8_t hull_percent = 0;
    std::uint8_t engine_heat_percent = 0;
    std::uint8_t torpedo_heat_percent = 0;
    std::uint8_t phaser_heat_percent = 0;
    std::uint8_t armies = 0;
    std::uint8_t armies_percent = 0;
    std::uint16_t scan_range = 0;
    std::uint16_t cloak_scan_range = 0;
    bool operator==(const OwnShip&) const = default;
};

// 6: another player's ship whose position is disclosed.
struct OtherShip {
    std::uint32_t id = 0;
    std::uint32_t user_id = 0;
    ShipType shiptype = ShipType::Scout;
    ShipStatusSet shipstatus;
    Position position;
    float direction = 0.0f;
    float kills = 0.0f;
    float velocity = 0.0f;
    std::uint8_t shield_percent = 0;
    std::uint8_t armies = 0;
    bool operator==(const OtherShip&) const = default;
};

// 7: a ship whose position is not disclosed.
struct HiddenShip {
    std::uint32_t id = 0;
    std::uint32_t user_id = 0;
    ShipType shiptype = ShipType::Scout;
    ShipStatusSet shipstatus;
    float kills = 0.0f;
    std::uint8_t armies = 0;
    bool operator==(const HiddenShip&) const = default;
};

// 8: a phaser shot; lifetime in milliseconds, position is the point hit.
struct Phaser {
    std::uint32_t id = 0;
    std::uint64_t lifetime = 0;
    Position position;
    std::uint32_t owner_id = 0;
    bool operator==(const Phaser&) const = default;
};

// 9: a tractor or pressure beam; lifetime in milliseconds, position is the point acted on.
struct SpatialForceBeam {
    std::uint32_t id = 0;
    std::uint64_t lifetime = 0;
    Position position;
    std::uint32_t owner_id = 0;
    SpatialForceKind kind = SpatialForceKind::Tractor;
    bool operator==(const SpatialForceBeam&) const = default;
};

// 10: a torpedo; lifetime in milliseconds.
struct Torpedo {
    std::uint32_t id = 0;
    std::uint64_t lifetime = 0;
    TorpedoStatus status = TorpedoStatus::Armed;
    Faction faction = Faction::Team1;
    std::uint32_t owner_ship_id = 0;
    Position position;
    float direction = 0.0f;
    float velocity = 0.0f;
    bool is_plasma = false;
    bool operator==(const Torpedo&) const = default;
};

// 11 is ServerVersion: the server refuses the client's version and names its own.

// Alternatives in wire-index order.
using ServerPackets = std::variant<Pong, Metadata, Message, Player, Planet, OwnShip, OtherShip, HiddenShip, Phaser,
                                   SpatialForceBeam, Torpedo, ServerVersion>;

// Number of ServerPackets variants.
inline constexpr std::uint32_t variant_count = 12;

// The message in the bytes of one transport message, or why it is rejected; trailing bytes are
// ignored.
DecodeResult<ServerPackets> decode(std::span<const std::uint8_t> bytes);
// The bytes of one transport message (server side).
Bytes encode(const ServerPackets& packet);
// Appends the encoding to `out` (server side).
void encode_into(const ServerPackets& packet, Bytes& out);

}  // namespace packets::server_packets
