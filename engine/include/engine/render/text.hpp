#pragma once
// Text layout and measuring. The renderer draws with exactly these positions, so a measured
// size is the drawn size.
//
// Coordinates: pixels, origin at the top-left of the text block, y down. Lines are
// 1.2 x the font size apart; the baseline sits inside its line box centred on ascent+descent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class Font;

enum class JustifyText : std::uint8_t { Left, Center, Right };

// How lines wrap at the wrap width: at spaces (long words overflow), or anywhere.
enum class LineBreak : std::uint8_t { WordBoundary, AnyCharacter, NoWrap };

struct TextStyle {
    float size = 16.0f;                              // pixels per em
    std::optional<float> wrap_width = std::nullopt;  // none: lines break only at '\n'
    JustifyText justify = JustifyText::Left;
    LineBreak line_break = LineBreak::WordBoundary;
};

// One glyph placed in the block: `pen` is its pen position on the baseline.
struct PositionedGlyph {
    std::uint32_t glyph = 0;
    Vec2 pen{};
    std::uint32_t byte_offset = 0;  // where its code point starts in the text
    std::uint32_t line = 0;
};

struct TextLayout {
    std::vector<PositionedGlyph> glyphs{};  // whitespace produces no glyph
    Vec2 size;                              // widest line (trailing spaces excluded) x lines * line height
    float line_height = 0.0f;
    std::uint32_t line_count = 0;
};

// The relative line height: lines are this many font sizes apart.
inline constexpr float kLineHeightFactor = 1.2f;

// Lays out UTF-8 text (invalid bytes become U+FFFD) in one font and style.
TextLayout layout_text(const Font& font, std::string_view text, const TextStyle& style);
// The size layout_text would give.
Vec2 measure_text(const Font& font, std::string_view text, const TextStyle& style);

// Decodes UTF-8 into (code point, byte offset) pairs; invalid sequences give U+FFFD.
std::vector<std::pair<char32_t, std::uint32_t>> decode_utf8(std::string_view text);

}  // namespace engine
