#pragma once
// Internal: the per-method decompressors of the zip reader. Not API.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine::zip::detail {

// Outcome of decompressing one entry: the bytes, or why it failed.
struct Inflated {
    std::vector<std::uint8_t> bytes;
    std::string error;         // empty on success
    bool unsupported = false;  // the method is not decoded at all
};

// Decompresses `input` (the entry's stored bytes) into exactly `size` bytes. Producing fewer or
// more bytes than `size`, or a stream that does not end, is an error. `flags` are the entry's
// general-purpose bits (LZMA reads its end-marker bit); `crc` is the declared CRC-32, which
// libunarr wants to see. The caller checks the CRC-32 of the result in every case.
Inflated decompress(std::uint16_t method, std::uint16_t flags, std::uint32_t crc, std::span<const std::uint8_t> input,
                    std::uint64_t size);

}  // namespace engine::zip::detail
