// The character rules of the forms' fields and what one key does to a field.

#include "ui/text_edit.hpp"

#include <gtest/gtest.h>

namespace {

using client::ui::KeyEvent;
using namespace client::ui::text_edit;

TEST(TextEdit, LobbyNameAcceptsLettersAndDigitsOfAnyScriptSpaceDashUnderscore) {
    struct Case {
        char32_t c;
        bool accepted;
    } cases[] = {
        {U'a', true},           {U'Z', true},       {U'7', true},      {U' ', true},
        {U'-', true},           {U'_', true},       {U'\u00E9', true},  // é
        {U'\u0416', true},                                              // Cyrillic Zhe
        {U'\u6F22', true},  // a Han ideograph (Alphabetic, not a cased letter)
        {U'\u00B2', true},  // superscript two: No
        {U'\u216B', true},  // Roman numeral twelve: Nl
        {U'\u0663', true},  // Arabic-Indic digit three: Nd
        {U'\u0345', true},  // combining ypogegrammeni: Alphabetic though a mark
        {U'!', false},          {U'.', false},      {U'/', false},     {U'\t', false},
        {U'@', false},          {U'\u00A0', false},  // no-break space
        {U'\u2603', false},                          // snowman
        {U'\U0001F600', false},                      // an emoji
    };
    for (const auto& c : cases) EXPECT_EQ(is_lobby_name_char(c.c), c.accepted) << std::hex << unsigned(c.c);
}

TEST(TextEdit, UserNameAcceptsOnlyAsciiLettersDigitsDashUnderscore) {
    for (char32_t c = 0; c < 0x300; ++c) {
        const bool expected =
            c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(is_username_char(c), expected) << unsigned(c);
    }
}

TEST(TextEdit, PrintableExcludesControlCharacters) {
    EXPECT_FALSE(is_printable(0x1F));
    EXPECT_TRUE(is_printable(0x20));
    EXPECT_TRUE(is_printable(0x7E));
    for (char32_t c = 0x7F; c <= 0x9F; ++c) EXPECT_FALSE(is_printable(c)) << unsigned(c);
    EXPECT_TRUE(is_printable(0xA0));
    EXPECT_TRUE(is_printable(0xE9));
}

TEST(TextEdit, CharactersAreCountedRemovedAndAppendedAsCodePoints) {
    std::string text = "a\u00E9\u6F22\U0001F600";
    EXPECT_EQ(char_count(text), 4u);
    EXPECT_TRUE(pop_char(text));
    EXPECT_EQ(text, "a\u00E9\u6F22");
    EXPECT_TRUE(pop_char(text));
    EXPECT_TRUE(pop_char(text));
    EXPECT_EQ(text, "a");
    push_char(text, U'\u00B2');
    EXPECT_EQ(text, "a\u00B2");
    EXPECT_TRUE(pop_char(text));
    EXPECT_TRUE(pop_char(text));
    EXPECT_FALSE(pop_char(text));
    EXPECT_TRUE(text.empty());
}

TEST(TextEdit, SingleCharNeedsExactlyOneValidCharacter) {
    EXPECT_EQ(single_char(std::string("x")), U'x');
    EXPECT_EQ(single_char(std::string("\u00E9")), U'\u00E9');
    EXPECT_FALSE(single_char(std::nullopt));
    EXPECT_FALSE(single_char(std::string()));
    EXPECT_FALSE(single_char(std::string("ab")));
    EXPECT_FALSE(single_char(std::string("e\u0301")));  // a composed input of two characters
    EXPECT_FALSE(single_char(std::string("\xC3")));     // a cut sequence
    EXPECT_FALSE(single_char(std::string("\xFF")));
}

TEST(TextEdit, BlankMeansOnlyUnicodeWhiteSpace) {
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank("   "));
    EXPECT_TRUE(is_blank("\u3000 \u2003"));  // ideographic and em spaces
    EXPECT_FALSE(is_blank(" a "));
    EXPECT_FALSE(is_blank("_"));
}

TEST(TextEdit, ClassifyAppliesLengthLimitAndCharacterSet) {
    auto key = [](engine::KeyCode code, std::optional<std::string> text) {
        return KeyEvent{engine::Entity::null(), code, std::move(text), false, false, false};
    };
    using Kind = Edit::Kind;
    struct Case {
        KeyEvent event;
        std::size_t current;
        bool (*accept)(char32_t);
        Kind kind;
    } cases[] = {
        {key(engine::KeyCode::Backspace, std::nullopt), 0, nullptr, Kind::Backspace},
        {key(engine::KeyCode::Backspace, std::nullopt), 20, nullptr, Kind::Backspace},
        {key(engine::KeyCode::KeyA, "a"), 19, is_username_char, Kind::Append},
        {key(engine::KeyCode::KeyA, "a"), 20, is_username_char, Kind::Ignore},
        {key(engine::KeyCode::Period, "."), 0, is_username_char, Kind::Ignore},
        {key(engine::KeyCode::Period, "."), 0, nullptr, Kind::Append},
        {key(engine::KeyCode::Enter, std::nullopt), 0, nullptr, Kind::Ignore},
        {key(engine::KeyCode::Tab, "\t"), 0, nullptr, Kind::Ignore},
        {key(engine::KeyCode::KeyE, "\u00E9"), 0, is_username_char, Kind::Ignore},
        {key(engine::KeyCode::KeyE, "\u00E9"), 0, nullptr, Kind::Append},
        {key(engine::KeyCode::KeyE, "ab"), 0, nullptr, Kind::Ignore},
        {key(engine::KeyCode::KeyV, "\x16"), 0, nullptr, Kind::Ignore},  // Ctrl+V's control character
    };
    for (const auto& c : cases) {
        const Edit edit = classify(c.event, c.current, 20, c.accept);
        EXPECT_EQ(edit.kind, c.kind) << static_cast<int>(c.event.key) << " at " << c.current;
    }
    EXPECT_EQ(classify(key(engine::KeyCode::KeyE, "\u00E9"), 0, 20, nullptr).c, U'\u00E9');
}

}  // namespace
