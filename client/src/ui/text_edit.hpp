#pragma once
// Text entry rules shared by the forms: UTF-8 character handling, the accepted character sets and
// what one key press does to a field.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/mod.hpp"

namespace client::ui::text_edit {

// The character of `text` when it holds exactly one valid UTF-8 encoded character.
std::optional<char32_t> single_char(const std::optional<std::string>& text);
// Number of characters (code points) of a UTF-8 text.
std::size_t char_count(std::string_view text);
// Removes the last character; false when the text is empty.
bool pop_char(std::string& text);
// Appends `c` encoded as UTF-8.
void push_char(std::string& text, char32_t c);

// At least U+0020 and outside U+007F..U+009F.
bool is_printable(char32_t c);
// One of '-', '0'-'9', 'A'-'Z', '_', 'a'-'z'.
bool is_username_char(char32_t c);
// A Unicode letter (the Alphabetic property) or digit (general category Nd, Nl or No), a space,
// '-' or '_'.
bool is_lobby_name_char(char32_t c);
// Empty once Unicode white space is removed from both ends.
bool is_blank(std::string_view text);

// What a key press does to a field.
struct Edit {
    enum class Kind { Ignore, Backspace, Append };
    Kind kind = Kind::Ignore;
    char32_t c = 0;  // the character to append
};

// Backspace erases; a key whose text is exactly one printable character that `accept` allows is
// appended while the field holds fewer than `max_chars` characters; anything else is ignored.
Edit classify(const KeyEvent& event, std::size_t current_chars, std::size_t max_chars, bool (*accept)(char32_t));

}  // namespace client::ui::text_edit
