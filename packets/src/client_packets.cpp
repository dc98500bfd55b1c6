#include "packets/client_packets.hpp"

#include <string>
#include <tuple>

#include "packets/detail/codec.hpp"

namespace packets::client_packets {

// Field lists in wire order.
inline auto fields(ClientVersion& v) {
    return std::tie(v.major, v.minor, v.patch);
}
inline auto fields(Ping& v) {
    return std::tie(v.time);
}
// An empty tuple, so the message contributes no field bytes of its own; the overload still has to
// exist for the type.
inline auto fields(CommandB&) {
    return std::tie();
}
inline auto fields(JoinTeam& v) {
    return std::tie(v.faction);
}
inline auto fields(Detonate&) {
    return std::tie();
}
inline auto fields(CommandD&) {
    return std::tie();
}
inline auto fields(CommandShiftD&) {
    return std::tie();
}
// Order matters here: the two texts come before the nested version, whose own members are listed
// in its overload above.
inline auto fields(Login& v) {
    return std::tie(v.username, v.game_token, v.version);
}
inline auto fields(Message& v) {
    return std::tie(v.text, v.faction);
}
inline auto fields(Orbit&) {
    return std::tie();
}
inline auto fields(Refit& v) {
    return std::tie(v.ship_type);
}
inline auto fields(Repair&) {
    return std::tie();
}
inline auto fields(Command11&) {
    return std::tie();
}
inline auto fields(SetDirection& v) {
    return std::tie(v.direction);
}
inline auto fields(SetSpeed& v) {
    return std::tie(v.speed);
}
inline auto fields(FirePhaser& v) {
    return std::tie(v.position);
}
inline auto fields(FireTorpedo& v) {
    return std::tie(v.direction);
}
inline auto fields(FireAtPosition& v) {
    return std::tie(v.position);
}
inline auto fields(CommandArrowDown&) {
    return std::tie();
}
inline auto fields(CommandArrowUp&) {
    return std::tie();
}
inline auto fields(Cloak&) {
    return std::tie();
}
inline auto fields(Command20&) {
    return std::tie();
}
inline auto fields(Shields&) {
    return std::tie();
}
inline auto fields(SpatialForce& v) {
    return std::tie(v.position, v.kind);
}

// Stops the build when an alternative is added or removed without adjusting the count.
static_assert(std::variant_size_v<ClientPackets> == variant_count);

std::string debug_string(const ClientVersion& version) {
    return "ClientVersion(" + std::to_string(version.major) + ", " + std::to_string(version.minor) + ", " +
           std::to_string(version.patch) + ")";
}

void encode_into(const ClientPackets& packet, Bytes& out) {
    Writer w(out);
    detail::write_variant(w, packet);
}

Bytes encode(const ClientPackets& packet) {
    Bytes out;
    out.reserve(64);  // every fixed-size message fits; texts grow it once at most
    encode_into(packet, out);
    return out;
}

DecodeResult<ClientPackets> decode(std::span<const std::uint8_t> bytes) {
    return detail::read_variant<ClientPackets>(bytes);
}

}  // namespace packets::client_packets
