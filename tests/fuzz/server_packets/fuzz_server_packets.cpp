// Decodes arbitrary bytes as a server message. A decoded value must re-encode to at most the
// input's length (the writer's forms are never longer than what was read) and decode again to the
// same encoding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "packets/server_packets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace packets::server_packets;
    auto decoded = decode(std::span(data, size));
    if (!decoded.ok()) {
        if (decoded.error().message.empty()) std::abort();
        return 0;
    }
    const packets::Bytes first = encode(decoded.value());
    if (first.size() > size) std::abort();
    auto again = decode(first);
    if (!again.ok()) std::abort();
    if (encode(again.value()) != first) std::abort();
    return 0;
}
