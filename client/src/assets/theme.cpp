#include "assets/theme.hpp"

#include <fmt/format.h>

#include <bitset>
#include <nlohmann/json.hpp>
#include <optional>

namespace client::assets::theme {

namespace {

constexpr std::array<std::string_view, THEME_FIELD_COUNT> NAMES = {
    "perf_indicator_color",
    "focus_color",
    "background_color",
    "text_color",
    "text_box_background_color",
    "button_pressed_color",
    "button_border_color",
    "hover_background_color",
    "team1_color",
    "team2_color",
    "team3_color",
    "team4_color",
    "neutral_color",
    "unknown_color",
    "error_color",
};

constexpr std::array<Srgba Theme::*, THEME_FIELD_COUNT> MEMBERS = {
    &Theme::perf_indicator_color,
    &Theme::focus_color,
    &Theme::background_color,
    &Theme::text_color,
    &Theme::text_box_background_color,
    &Theme::button_pressed_color,
    &Theme::button_border_color,
    &Theme::hover_background_color,
    &Theme::team1_color,
    &Theme::team2_color,
    &Theme::team3_color,
    &Theme::team4_color,
    &Theme::neutral_color,
    &Theme::unknown_color,
    &Theme::error_color,
};

// Nesting deeper than this is refused, whatever the member.
constexpr std::size_t MAX_DEPTH = 128;

std::optional<int> hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

using json = nlohmann::json;

// Strict reader of the theme document over nlohmann's SAX events.
class ThemeReader : public nlohmann::json_sax<json> {
public:
    std::optional<std::string> error;
    Theme theme;
    bool done = false;

    bool null() override { return scalar("null"); }
    bool boolean(bool v) override { return scalar(fmt::format("boolean `{}`", v)); }
    bool number_integer(number_integer_t v) override { return scalar(fmt::format("integer `{}`", v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(fmt::format("integer `{}`", v)); }
    bool number_float(number_float_t, const string_t& text) override {
        return scalar(fmt::format("floating point `{}`", text));
    }
    bool binary(binary_t&) override { return scalar("bytes"); }
    bool string(string_t& v) override {
        if (skip_depth_ > 0) return true;
        if (depth_ == 0) return fail(fmt::format("invalid type: string \"{}\", expected struct Theme", v));
        return colour(v);
    }

    bool start_object(std::size_t) override { return open(Kind::Object); }
    bool start_array(std::size_t) override { return open(Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& k) override {
        if (skip_depth_ > 0) return true;
        current_ = std::nullopt;
        for (std::size_t i = 0; i < NAMES.size(); ++i) {
            if (NAMES[i] == k) {
                if (seen_[i]) return fail(fmt::format("duplicate field `{}`", k));
                current_ = i;
            }
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        if (!error) error = ex.what();
        return false;
    }

private:
    enum class Kind { Object, Array };

    bool fail(std::string message) {
        if (!error) error = std::move(message);
        return false;
    }

    // A value that is neither a string nor a container.
    bool scalar(const std::string& description) {
        if (skip_depth_ > 0) return true;
        if (depth_ == 0) return fail("invalid type: " + description + ", expected struct Theme");
        if (kind_ == Kind::Object && !current_) return true;  // unknown member
        if (kind_ == Kind::Array && index_ >= THEME_FIELD_COUNT) return too_long();
        return fail("invalid type: " + description + ", expected a hex colour string");
    }

    bool too_long() { return fail("trailing elements: invalid length, expected struct Theme with 15 elements"); }

    bool colour(const std::string& text) {
        std::size_t slot = 0;
        if (kind_ == Kind::Object) {
            if (!current_) return true;  // unknown member
            slot = *current_;
        } else {
            if (index_ >= THEME_FIELD_COUNT) return too_long();
            slot = index_++;
        }
        auto parsed = parse_hex_color(text);
        if (auto* e = std::get_if<HexColorError>(&parsed)) return fail(e->message);
        theme.*MEMBERS[slot] = std::get<Srgba>(parsed);
        seen_[slot] = true;
        current_ = std::nullopt;
        return true;
    }

    bool open(Kind kind) {
        if (depth_ + skip_depth_ >= MAX_DEPTH) return fail("recursion limit exceeded");
        if (skip_depth_ > 0) {
            ++skip_depth_;
            return true;
        }
        if (depth_ == 0) {
            kind_ = kind;
            depth_ = 1;
            return true;
        }
        // A container as a member or element.
        if (kind_ == Kind::Object && !current_) {
            skip_depth_ = 1;  // unknown member: skip it whole
            return true;
        }
        if (kind_ == Kind::Array && index_ >= THEME_FIELD_COUNT) return too_long();
        return fail(kind == Kind::Object ? "invalid type: map, expected a hex colour string"
                                         : "invalid type: sequence, expected a hex colour string");
    }

    bool close() {
        if (skip_depth_ > 0) {
            --skip_depth_;
            return true;
        }
        depth_ = 0;
        if (kind_ == Kind::Array) {
            if (index_ < THEME_FIELD_COUNT) {
                return fail(fmt::format("invalid length {}, expected struct Theme with 15 elements", index_));
            }
        } else {
            for (std::size_t i = 0; i < THEME_FIELD_COUNT; ++i) {
                if (!seen_[i]) return fail(fmt::format("missing field `{}`", NAMES[i]));
            }
        }
        done = true;
        return true;
    }

    Kind kind_ = Kind::Object;
    std::size_t depth_ = 0;       // 1 inside the top-level container
    std::size_t skip_depth_ = 0;  // > 0 while skipping an unknown member's container
    std::size_t index_ = 0;       // next array element
    std::optional<std::size_t> current_;
    std::bitset<THEME_FIELD_COUNT> seen_;
};

}  // namespace

const std::array<std::string_view, THEME_FIELD_COUNT>& field_names() {
    return NAMES;
}
Srgba& field(Theme& theme, std::size_t index) {
    return theme.*MEMBERS.at(index);
}
const Srgba& field(const Theme& theme, std::size_t index) {
    return theme.*MEMBERS.at(index);
}

std::variant<Srgba, HexColorError> parse_hex_color(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '#') digits.remove_prefix(1);
    if (digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) {
        return HexColorError{fmt::format("unexpected length {} of hex colour \"{}\"", digits.size(), text)};
    }
    std::array<int, 8> values{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        auto d = hex_digit(digits[i]);
        if (!d) return HexColorError{fmt::format("invalid hex digit in colour \"{}\"", text)};
        values[i] = *d;
    }
    std::array<int, 4> bytes = {0, 0, 0, 255};
    const bool short_form = digits.size() <= 4;
    const std::size_t channels = short_form ? digits.size() : digits.size() / 2;
    for (std::size_t c = 0; c < channels; ++c) {
        bytes[c] = short_form ? values[c] * 17 : values[2 * c] * 16 + values[2 * c + 1];
    }
    return Srgba{static_cast<float>(bytes[0]) / 255.0f, static_cast<float>(bytes[1]) / 255.0f,
                 static_cast<float>(bytes[2]) / 255.0f, static_cast<float>(bytes[3]) / 255.0f};
}

std::variant<Theme, ThemeLoaderError> load_theme(std::span<const std::uint8_t> bytes) {
    // The JSON reader would skip a leading byte order mark; the file must hold nothing but the
    // value and whitespace.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return ThemeLoaderError{"parse error at line 1, column 1: unexpected byte order mark"};
    }
    ThemeReader reader;
    const bool ok = json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::detail::input_format_t::json, true);
    if (!ok || !reader.done) {
        return ThemeLoaderError{reader.error.value_or("invalid theme document")};
    }
    return reader.theme;
}

const Srgba& faction_color(const Theme& theme, std::uint8_t faction_index) {
    switch (faction_index) {
        case 0:
            return theme.team1_color;
        case 1:
            return theme.team2_color;
        case 2:
            return theme.team3_color;
        case 3:
            return theme.team4_color;
        case 4:
            return theme.neutral_color;
        default:
            return theme.unknown_color;
    }
}

}  // namespace client::assets::theme
