#pragma once
// Writes small zip archives for tests: stored, or Zstandard-compressed (method 93) entries; an
// entry may also claim another method or carry general-purpose flags (its bytes stay as given).

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ZipInput {
    std::string name;
    std::string data;
    bool zstd = false;
    std::uint16_t flags = 0;                   // general-purpose bits, e.g. 0x0001 encrypted
    std::optional<std::uint16_t> method = {};  // the method recorded, whatever the bytes
};

inline void write_zip(const std::filesystem::path& path, const std::vector<ZipInput>& entries) {
    std::string out, central;
    auto u16 = [](std::string& s, std::uint16_t v) {
        s.push_back(static_cast<char>(v & 0xff));
        s.push_back(static_cast<char>(v >> 8));
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, static_cast<std::uint16_t>(v & 0xffff));
        u16(s, static_cast<std::uint16_t>(v >> 16));
    };
    for (const auto& e : entries) {
        std::string payload = e.data;
        if (e.zstd) {
            payload.resize(ZSTD_compressBound(e.data.size()));
            payload.resize(ZSTD_compress(payload.data(), payload.size(), e.data.data(), e.data.size(), 3));
        }
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint16_t method = e.method.value_or(e.zstd ? 93 : 0);
        u32(out, 0x04034b50);
        u16(out, 63);
        u16(out, e.flags);
        u16(out, method);
        u16(out, 0);
        u16(out, 0);
        u32(out, crc);
        u32(out, static_cast<std::uint32_t>(payload.size()));
        u32(out, static_cast<std::uint32_t>(e.data.size()));
        u16(out, static_cast<std::uint16_t>(e.name.size()));
        u16(out, 0);
        out += e.name + payload;

        u32(central, 0x02014b50);
        u16(central, 63);
        u16(central, 63);
        u16(central, e.flags);
        u16(central, method);
        u16(central, 0);
        u16(central, 0);
        u32(central, crc);
        u32(central, static_cast<std::uint32_t>(payload.size()));
        u32(central, static_cast<std::uint32_t>(e.data.size()));
        u16(central, static_cast<std::uint16_t>(e.name.size()));
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, 0);
        u32(central, offset);
        central += e.name;
    }
    const auto cd_offset = static_cast<std::uint32_t>(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, static_cast<std::uint16_t>(entries.size()));
    u16(out, static_cast<std::uint16_t>(entries.size()));
    u32(out, static_cast<std::uint32_t>(central.size()));
    u32(out, cd_offset);
    u16(out, 0);
    std::ofstream(path, std::ios::binary) << out;
}

}  // namespace test_support
