#pragma once
// CPU glyph atlas: 8-bit coverage pages filled on demand with shelf packing. The renderer
// uploads a page again whenever its revision moves.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;

// Where one rasterised glyph lives: page, pixel rectangle, and placement against the pen.
struct AtlasGlyph {
    std::uint32_t page = 0;
    std::uint16_t x = 0, y = 0, width = 0, height = 0;
    std::int16_t left = 0, top = 0;
    float size = 0.0f;  // the pixel size it was rasterised at
};

struct AtlasPage {
    std::uint32_t size = 0;                // square side in pixels
    std::vector<std::uint8_t> coverage{};  // size * size, top row first
    std::uint64_t revision = 1;
};

class GlyphAtlas {
public:
    // Pages of `page_size` pixels; trim() starts over once more than `max_pages` are in use.
    explicit GlyphAtlas(std::uint32_t page_size = 1024, std::uint32_t max_pages = 16);
    // The glyph of `font` (identified by `font_key`) at `size` pixels, rasterised on first use.
    // Sizes are quantised to quarter pixels. Glyphs larger than a page give an empty entry.
    const AtlasGlyph& get(std::uint64_t font_key, const Font& font, std::uint32_t glyph, float size);
    const std::vector<AtlasPage>& pages() const { return pages_; }
    std::size_t glyph_count() const { return glyphs_.size(); }
    // Drops every glyph of a font that is gone (its pages keep the pixels until reuse).
    void forget_font(std::uint64_t font_key);
    // Between frames: when more than the page limit is in use (glyphs of many sizes pile up as
    // cameras and scales change), forgets every glyph and page so only the sizes still drawn
    // come back. Page revisions never repeat, so a renderer re-uploads reused page slots.
    // Returns whether it started over.
    bool trim();

private:
    struct Key {
        std::uint64_t font{};
        std::uint32_t glyph{};
        std::uint32_t quarter_px{};
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.font * 0x9E3779B97F4A7C15ull ^ (std::uint64_t{k.glyph} << 20) ^
                                              k.quarter_px);
        }
    };
    std::uint32_t page_size_{};
    std::uint32_t max_pages_{};
    std::uint64_t last_revision_ = 0;
    std::vector<AtlasPage> pages_{};
    // Current shelf of the last page.
    std::uint32_t shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_{};
};

}  // namespace engine
