#pragma once
// A 128-bit UUID: parsed from its standard text form in any letter case, written lower-case.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client {

class Uuid {
public:
    // The all-zero UUID.
    constexpr Uuid() = default;
    constexpr explicit Uuid(std::array<std::uint8_t, 16> bytes) : bytes_(bytes) {}

    // Parses 32 hexadecimal digits grouped 8-4-4-4-12 by hyphens (any letter case); on failure
    // `reason` (when given) says why, naming positions and characters, never the whole text.
    static std::optional<Uuid> parse(std::string_view text, std::string* reason = nullptr);

    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case.
    std::string to_string() const;

    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    bool is_nil() const { return *this == Uuid{}; }
    friend bool operator==(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace client
