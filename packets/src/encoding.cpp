#include "packets/encoding.hpp"

#include <string>

namespace packets {

// Values up to 250 are their own single byte; larger ones get a marker naming the width that
// follows. So 250 takes one byte, 300 takes marker 251 plus two bytes, and 65536 takes marker 252
// plus four.
void Writer::varint_u64(std::uint64_t v) {
    if (v <= 250) {
        u8(static_cast<std::uint8_t>(v));
    } else if (v <= 0xFFFF) {
        u8(251);
        put_le(static_cast<std::uint16_t>(v));
    } else if (v <= 0xFFFF'FFFF) {
        u8(252);
        put_le(static_cast<std::uint32_t>(v));
    } else {
        u8(253);
        put_le(v);
    }
}

// Anything that fits 64 bits uses the shorter forms above. Beyond that comes marker 254 and the
// low half before the high half, so 2^64 is written as 254, then 0, then 1.
void Writer::varint_u128(u128 v) {
    if (v <= ~std::uint64_t{0}) {
        varint_u64(static_cast<std::uint64_t>(v));
        return;
    }
    u8(254);
    put_le(static_cast<std::uint64_t>(v));
    put_le(static_cast<std::uint64_t>(v >> 64));
}

void Writer::text(std::string_view s) {
    // The prefix counts bytes, not characters: "é" in UTF-8 has length 2.
    varint_u64(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
}

std::string Reader::text() {
    const std::uint64_t len = varint_u64();
    if (failed_) return {};
    // Checked before the span is formed, so a huge claimed length neither reaches past the input
    // nor causes an allocation.
    if (len > remaining()) return fail_end(), std::string{};
    const std::span<const std::uint8_t> bytes(p_, static_cast<std::size_t>(len));
    if (!is_valid_utf8(bytes)) {
        fail(DecodeErrorKind::InvalidUtf8, "text is not valid UTF-8");
        return {};
    }
    p_ += len;
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Only the first failure is kept. Jumping to the end makes later reads run out of bytes and land
// here again, which must not replace the original cause.
void Reader::fail(DecodeErrorKind kind, std::string message) {
    if (!failed_) {
        failed_ = true;
        error_ = DecodeError{kind, std::move(message)};
    }
    p_ = end_;
}

void Reader::fail_end() {
    fail(DecodeErrorKind::UnexpectedEnd, "unexpected end of message");
}

void Reader::fail_bool(std::uint8_t b) {
    fail(DecodeErrorKind::InvalidBool, "invalid bool byte " + std::to_string(b));
}

void Reader::fail_marker(std::uint8_t b, int max_marker) {
    const char* type = max_marker == 251 ? "u16" : max_marker == 252 ? "u32" : max_marker == 253 ? "u64" : "u128";
    fail(DecodeErrorKind::InvalidVarintMarker, "invalid varint marker " + std::to_string(b) + " for " + type);
}

void Reader::fail_variant(std::uint32_t count) {
    fail(DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < " + std::to_string(count));
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    while (p != end) {
        // Eight ASCII bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            // A set top bit means a non-ASCII byte somewhere in the eight; `p` stays put and the
            // code below finds it byte by byte.
            if (chunk & 0x8080'8080'8080'8080ull) break;
            p += 8;
        }
        if (p == end) break;
        const std::uint8_t b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // Lead byte: sequence length and the allowed range of the second byte.
        std::size_t n;
        std::uint8_t lo = 0x80, hi = 0xBF;
        // Starting at C2 leaves out C0 and C1, which could only begin overlong forms. Stray
        // continuation bytes and leads above F4 end in the final `else`.
        if (b >= 0xC2 && b <= 0xDF) {
            n = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3;
            if (b == 0xE0) lo = 0xA0;  // overlong
            if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4;
            if (b == 0xF0) lo = 0x90;  // overlong
            if (b == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // Must come before `p[1]` is read, as a sequence may be cut off by the end of the input.
        if (static_cast<std::size_t>(end - p) < n) return false;
        if (p[1] < lo || p[1] > hi) return false;
        for (std::size_t i = 2; i < n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
        }
        p += n;
    }
    return true;
}

}  // namespace packets
