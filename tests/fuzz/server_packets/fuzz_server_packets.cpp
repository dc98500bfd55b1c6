// Decodes arbitrary bytes as a server message, and the same bytes as a client message (the fake
// game server's side). A decoded value must re-encode to at most the input's length (the writer's
// forms are never longer than what was read) and decode again to the same encoding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "packets/client_packets.hpp"
#include "packets/server_packets.hpp"

namespace {

template <class Decode, class Encode>
void check(std::span<const std::uint8_t> input, Decode decode, Encode encode) {
    auto decoded = decode(input);
    if (!decoded.ok()) {
        if (decoded.error().message.empty()) std::abort();
        return;
    }
    const packets::Bytes first = encode(decoded.value());
    if (first.size() > input.size()) std::abort();
    auto again = decode(first);
    if (!again.ok()) std::abort();
    if (encode(again.value()) != first) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace server = packets::server_packets;
    namespace client = packets::client_packets;
    const std::span<const std::uint8_t> input(data, size);
    check(
        input, [](auto bytes) { return server::decode(bytes); },
        [](const server::ServerPackets& p) { return server::encode(p); });
    check(
        input, [](auto bytes) { return client::decode(bytes); },
        [](const client::ClientPackets& p) { return client::encode(p); });
    return 0;
}
