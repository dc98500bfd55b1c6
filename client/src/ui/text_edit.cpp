#include "ui/text_edit.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace client::ui::text_edit {

std::optional<char32_t> single_char(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text->data());
    const auto length = static_cast<std::int32_t>(text->size());
    std::int32_t at = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0 || at != length) return std::nullopt;
    return static_cast<char32_t>(c);
}

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0u) != 0x80u) ++count;
    }
    return count;
}

bool pop_char(std::string& text) {
    if (text.empty()) return false;
    std::size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u) --at;
    text.erase(at);
    return true;
}

void push_char(std::string& text, char32_t c) {
    std::uint8_t buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    UBool error = false;
    U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(c), error);
    if (!error) text.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool is_printable(char32_t c) {
    return c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

bool is_username_char(char32_t c) {
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_lobby_name_char(char32_t c) {
    if (c == ' ' || c == '-' || c == '_') return true;
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    const auto category = u_charType(u);
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

bool is_blank(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) return false;
    }
    return true;
}

Edit classify(const KeyEvent& event, std::size_t current_chars, std::size_t max_chars, bool (*accept)(char32_t)) {
    if (event.key == engine::KeyCode::Backspace) return {Edit::Kind::Backspace, 0};
    if (current_chars >= max_chars) return {};
    const auto c = single_char(event.text);
    if (!c || !is_printable(*c) || (accept != nullptr && !accept(*c))) return {};
    return {Edit::Kind::Append, *c};
}

}  // namespace client::ui::text_edit
