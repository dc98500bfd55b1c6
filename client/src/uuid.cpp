#include "uuid.hpp"

#include <fmt/format.h>

namespace client {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_hyphen_position(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

std::optional<Uuid> Uuid::parse(std::string_view text, std::string* reason) {
    auto fail = [&](std::string why) -> std::optional<Uuid> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    if (text.size() != 36) return fail(fmt::format("invalid length: expected 36 characters, found {}", text.size()));
    std::array<std::uint8_t, 16> bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_hyphen_position(i)) {
            if (c != '-') return fail(fmt::format("invalid group separator at position {}: expected '-'", i + 1));
            continue;
        }
        const int v = hex_value(c);
        if (v < 0) {
            if (c == '-') return fail(fmt::format("unexpected '-' at position {}", i + 1));
            return fail(fmt::format("invalid character at position {}: expected a hexadecimal digit", i + 1));
        }
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (v << (nibble % 2 == 0 ? 4 : 0)));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::to_string() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0x0f]);
    }
    return out;
}

}  // namespace client
