// Theme file: hex colours, the object and array forms, strictness, and the faction colour rule.

#include "assets/theme.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace client::assets::theme;

std::variant<Theme, ThemeLoaderError> load(const std::string& text) {
    return load_theme(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string error_of(const std::string& text) {
    auto result = load(text);
    if (auto* e = std::get_if<ThemeLoaderError>(&result)) return e->to_string();
    ADD_FAILURE() << "loaded: " << text.substr(0, 80);
    return {};
}

// Field i gets the colour #0i0i0i (distinct per field), optionally leaving one out.
std::string object_text(std::optional<std::size_t> skip = std::nullopt, const std::string& extra = "") {
    std::string text = "{";
    for (std::size_t i = 0; i < THEME_FIELD_COUNT; ++i) {
        if (skip && *skip == i) continue;
        if (text.size() > 1) text += ",";
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02zx", i);
        text += "\"" + std::string(field_names()[i]) + "\": \"#" + hex + hex + hex + "\"";
    }
    return text + extra + "}";
}

std::string array_text(std::size_t count) {
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%02zx", i % THEME_FIELD_COUNT);
        text += std::string(i ? "," : "") + "\"" + hex + hex + hex + "\"";
    }
    return text + "]";
}

TEST(HexColor, Forms) {
    const Srgba white{1, 1, 1, 1};
    struct Case {
        const char* text;
        Srgba expected;
    } cases[] = {
        {"#fff", white},
        {"fff", white},
        {"#FFFFFF", white},
        {"#ffffffff", white},
        {"#0008", {0, 0, 0, 136.0f / 255.0f}},
        {"#00000080", {0, 0, 0, 128.0f / 255.0f}},
        {"#1a2B3c", {26.0f / 255.0f, 43.0f / 255.0f, 60.0f / 255.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        auto parsed = parse_hex_color(c.text);
        ASSERT_TRUE(std::holds_alternative<Srgba>(parsed)) << c.text;
        EXPECT_EQ(std::get<Srgba>(parsed), c.expected) << c.text;
    }
    auto digit8 = parse_hex_color("#888");
    EXPECT_FLOAT_EQ(std::get<Srgba>(digit8).red, 136.0f / 255.0f);
}

TEST(HexColor, BadStrings) {
    for (const char* bad : {"", "#", "#12345", "#1234567", "#123456789", "#GG0000", "##fff", "+ff", " fff", "fff ",
                            "#ff\xc3\xa9", "0x0fff"}) {
        EXPECT_TRUE(std::holds_alternative<HexColorError>(parse_hex_color(bad))) << bad;
    }
}

TEST(ThemeLoader, ObjectFormInAnyOrderWithUnknownMembersSkipped) {
    auto result = load(object_text(std::nullopt, R"(, "extra": {"deep": [1, {"x": null}]}, "more": 5)"));
    ASSERT_TRUE(std::holds_alternative<Theme>(result)) << std::get<ThemeLoaderError>(result).to_string();
    const Theme& theme = std::get<Theme>(result);
    for (std::size_t i = 0; i < THEME_FIELD_COUNT; ++i) {
        EXPECT_FLOAT_EQ(field(theme, i).red, static_cast<float>(i) / 255.0f) << field_names()[i];
        EXPECT_FLOAT_EQ(field(theme, i).alpha, 1.0f);
    }
    // The array form in declaration order gives the same theme.
    auto from_array = load("  \n" + array_text(THEME_FIELD_COUNT) + "\n ");
    ASSERT_TRUE(std::holds_alternative<Theme>(from_array));
    EXPECT_EQ(std::get<Theme>(from_array), theme);
}

TEST(ThemeLoader, StructuralErrors) {
    struct Case {
        std::string text;
        std::string expected;  // a part of the error text
    } cases[] = {
        {object_text(THEME_FIELD_COUNT - 1), "missing field `error_color`"},
        {object_text(3), "missing field `text_color`"},
        {object_text(std::nullopt, R"(, "focus_color": "#fff")"), "duplicate field `focus_color`"},
        {array_text(3), "invalid length 3, expected struct Theme with 15 elements"},
        {array_text(16), "expected struct Theme with 15 elements"},
        {"5", "expected struct Theme"},
        {"\"#fff\"", "expected struct Theme"},
        {"null", "expected struct Theme"},
        {object_text(std::nullopt) + " {}", "parse error"},
        {"", "parse error"},
        {"{\"focus_color\": \"#fff\",}", "parse error"},
        {"\xEF\xBB\xBF" + object_text(), "parse error at line 1, column 1"},
    };
    for (const auto& c : cases) {
        const std::string error = error_of(c.text);
        EXPECT_EQ(error.rfind("Failed to load theme: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(ThemeLoader, WrongValueTypesAndBadColours) {
    for (const std::string value :
         {"5", "1e999", "123456789012345678901234567890", "true", "null", "[]", "{}", "\"#GG0000\"", "\"#12345\""}) {
        std::string text = object_text(1);
        text.insert(1, "\"focus_color\": " + value + ",");
        EXPECT_FALSE(error_of(text).empty()) << value;
    }
    std::string in_array = array_text(THEME_FIELD_COUNT);
    in_array.replace(1, 8, "42");
    EXPECT_NE(error_of(in_array).find("invalid type: integer `42`"), std::string::npos);
}

TEST(ThemeLoader, DeepNestingIsAnErrorNotACrash) {
    const std::string deep = "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_NE(error_of(deep).find("recursion limit exceeded"), std::string::npos);
    // Moderate nesting inside an unknown member is fine.
    auto ok = load(object_text(std::nullopt, ", \"x\": " + std::string(50, '[') + std::string(50, ']')));
    EXPECT_TRUE(std::holds_alternative<Theme>(ok));
}

TEST(ThemeLoader, InvalidUtf8IsAnError) {
    std::string text = object_text(std::nullopt, ", \"x\": \"\xff\"");
    EXPECT_NE(error_of(text).find("parse error"), std::string::npos);
}

TEST(FactionColor, TeamsNeutralAndUnknown) {
    auto result = load(object_text());
    const Theme& theme = std::get<Theme>(result);
    EXPECT_EQ(&faction_color(theme, 0), &theme.team1_color);
    EXPECT_EQ(&faction_color(theme, 1), &theme.team2_color);
    EXPECT_EQ(&faction_color(theme, 2), &theme.team3_color);
    EXPECT_EQ(&faction_color(theme, 3), &theme.team4_color);
    EXPECT_EQ(&faction_color(theme, 4), &theme.neutral_color);
    EXPECT_EQ(&faction_color(theme, 5), &theme.unknown_color);
    EXPECT_EQ(&faction_color(theme, 200), &theme.unknown_color);
}

}  // namespace
