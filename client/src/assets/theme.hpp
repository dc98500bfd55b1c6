#pragma once
// The theme: the fifteen colours of the user interface and of the factions, read from a JSON
// file ("themes/default.json").

#include <array>
#include <cstdint>
#include <engine/render/color.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace client::assets::theme {

// An sRGB colour with straight alpha, each channel 0..1, kept exactly as parsed.
struct Srgba {
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 1.0f;
    // The engine colour (linear) of this sRGB colour.
    engine::Color to_color() const { return engine::Color::srgb(red, green, blue, alpha); }
    // The same colour with another alpha.
    constexpr Srgba with_alpha(float a) const { return {red, green, blue, a}; }
    bool operator==(const Srgba&) const = default;
};

struct Theme {
    Srgba perf_indicator_color;
    Srgba focus_color;
    Srgba background_color;
    Srgba text_color;
    Srgba text_box_background_color;
    Srgba button_pressed_color;
    Srgba button_border_color;
    Srgba hover_background_color;
    Srgba team1_color;
    Srgba team2_color;
    Srgba team3_color;
    Srgba team4_color;
    Srgba neutral_color;
    Srgba unknown_color;
    Srgba error_color;
    bool operator==(const Theme&) const = default;
};

// Number of colours in a theme.
inline constexpr std::size_t THEME_FIELD_COUNT = 15;

// The field names in declaration order.
const std::array<std::string_view, THEME_FIELD_COUNT>& field_names();
// The field at a declaration index (0..14).
Srgba& field(Theme& theme, std::size_t index);
const Srgba& field(const Theme& theme, std::size_t index);

// A bad hex colour string, with its description.
struct HexColorError {
    std::string message;
};

// "#"? then 3, 4, 6 or 8 hex digits (RGB, RGBA, RRGGBB, RRGGBBAA); a single digit d is d * 17.
std::variant<Srgba, HexColorError> parse_hex_color(std::string_view text);

// The loader's error; to_string() is "Failed to load theme: <cause>".
struct ThemeLoaderError {
    std::string cause;
    std::string to_string() const { return "Failed to load theme: " + cause; }
};

// Parses a theme file: an object with every field exactly once (other members skipped), or an
// array of exactly fifteen colours in declaration order.
std::variant<Theme, ThemeLoaderError> load_theme(std::span<const std::uint8_t> bytes);

// The colour of a faction by its index: 0..3 the team colours, 4 neutral, any other unknown.
const Srgba& faction_color(const Theme& theme, std::uint8_t faction_index);

}  // namespace client::assets::theme
