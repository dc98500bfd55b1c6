/*
 * Turns hex text into bytes and back, so tests can write and compare messages as readable text;
 * spacing and letter case don't matter on input.
 */
#pragma once
// Test helpers: bytes from and to hex text such as "03 07 FB 2C 01".

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "packets/encoding.hpp"

namespace packets::testing {

inline Bytes hex(std::string_view text) {
    Bytes out;
    int nibbles = 0;
    std::uint8_t byte = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        byte = static_cast<std::uint8_t>((byte << 4) | v);
        if (++nibbles == 2) {
            out.push_back(byte);
            nibbles = 0;
            byte = 0;
        }
    }
    // A digit left without a partner is dropped, so "0B 1" gives one byte.
    return out;
}

inline std::string to_hex(const Bytes& bytes) {
    std::string out;
    // The longest piece is a space, two digits and the terminator, which fills all four chars.
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

}  // namespace packets::testing
