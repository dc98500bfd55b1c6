#include "packets/server_packets.hpp"

#include <tuple>

#include "packets/detail/codec.hpp"

namespace packets::server_packets {

// Field lists in wire order.
inline auto fields(ServerVersion& v) {
    return std::tie(v.major, v.minor, v.patch);
}
inline auto fields(Pong& v) {
    return std::tie(v.time);
}
inline auto fields(Metadata& v) {
    return std::tie(v.version, v.tick_rate, v.tick_count, v.universe_size);
}
inline auto fields(Message& v) {
    return std::tie(v.text, v.faction);
}
inline auto fields(UserInfo& v) {
    return std::tie(v.id, v.name, v.faction);
}
inline auto fields(Player& v) {
    return std::tie(v.receiver_id, v.user_info, v.kills_total, v.loss_total);
}
inline auto fields(Planet& v) {
    return std::tie(v.id, v.position, v.flags, v.faction, v.armies, v.name);
}
inline auto fields(OwnShip& v) {
    return std::tie(v.id, v.user_id, v.shiptype, v.shipstatus, v.position, v.direction, v.kills, v.damage_dealt,
                    v.energy_percent, v.velocity, v.velocity_percent, v.max_velocity, v.shield_percent, v.hull_percent,
                    v.engine_heat_percent, v.torpedo_heat_percent, v.phaser_heat_percent, v.armies, v.armies_percent,
                    v.scan_range, v.cloak_scan_range);
}
inline auto fields(OtherShip& v) {
    return std::tie(v.id, v.user_id, v.shiptype, v.shipstatus, v.position, v.direction, v.kills, v.velocity,
                    v.shield_percent, v.armies);
}
inline auto fields(HiddenShip& v) {
    return std::tie(v.id, v.user_id, v.shiptype, v.shipstatus, v.kills, v.armies);
}
inline auto fields(Phaser& v) {
    return std::tie(v.id, v.lifetime, v.position, v.owner_id);
}
inline auto fields(SpatialForceBeam& v) {
    return std::tie(v.id, v.lifetime, v.position, v.owner_id, v.kind);
}
inline auto fields(Torpedo& v) {
    return std::tie(v.id, v.lifetime, v.status, v.faction, v.owner_ship_id, v.position, v.direction, v.velocity,
                    v.is_plasma);
}

// Ties the count in the header to the variant, so the two cannot drift apart unnoticed.
static_assert(std::variant_size_v<ServerPackets> == variant_count);

DecodeResult<ServerPackets> decode(std::span<const std::uint8_t> bytes) {
    return detail::read_variant<ServerPackets>(bytes);
}

void encode_into(const ServerPackets& packet, Bytes& out) {
    Writer w(out);
    detail::write_variant(w, packet);
}

Bytes encode(const ServerPackets& packet) {
    Bytes out;
    out.reserve(64);  // every fixed-size message fits; texts grow it once at most
    encode_into(packet, out);
    return out;
}

}  // namespace packets::server_packets
