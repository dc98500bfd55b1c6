#pragma once
// Fonts: TrueType/OpenType faces read by FreeType. Variable fonts use their default instance.
// A Font is safe to use from one thread at a time per call (calls lock internally).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine {

namespace detail {
struct FontFace;
}

// Vertical metrics at one pixel size, in pixels (descent is positive below the baseline).
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_gap = 0.0f;
};

// A rasterised glyph: an 8-bit coverage bitmap and its placement relative to the pen on the
// baseline (left: pixels right of the pen; top: pixels above the baseline).
struct GlyphBitmap {
    std::uint32_t width = 0, height = 0;
    int left = 0, top = 0;
    std::vector<std::uint8_t> coverage;  // width * height, top row first
};

struct FontError {
    std::string reason;
};

class Font;
using FontResult = std::variant<Font, FontError>;

class Font {
public:
    // Parses a font file (face 0). Fails with a reason for bytes FreeType cannot read.
    static FontResult from_bytes(std::vector<std::uint8_t> bytes);

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

    // The family name stored in the font ("" when absent).
    const std::string& family_name() const;
    std::uint32_t units_per_em() const;
    // Glyph index for a code point; 0 (the missing glyph) when the font lacks it.
    std::uint32_t glyph_index(char32_t code_point) const;
    // Horizontal advance of a glyph at `size` pixels per em, unhinted.
    float advance(std::uint32_t glyph, float size) const;
    // Kerning adjustment between two glyphs at `size` (0 without a kerning table).
    float kerning(std::uint32_t left, std::uint32_t right, float size) const;
    FontMetrics metrics(float size) const;
    // Renders one glyph at `size` pixels per em (unhinted, antialiased).
    GlyphBitmap rasterize(std::uint32_t glyph, float size) const;

private:
    Font();
    std::unique_ptr<detail::FontFace> face_;
};

}  // namespace engine
