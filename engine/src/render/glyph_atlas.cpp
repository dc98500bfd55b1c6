#include "engine/render/glyph_atlas.hpp"

#include <cmath>
#include <cstring>

#include "engine/render/font.hpp"

namespace engine {

namespace {
constexpr std::uint32_t kPadding = 1;  // empty border so linear filtering does not bleed
}

GlyphAtlas::GlyphAtlas(std::uint32_t page_size, std::uint32_t max_pages)
    : page_size_(page_size), max_pages_(max_pages) {}

const AtlasGlyph& GlyphAtlas::get(std::uint64_t font_key, const Font& font, std::uint32_t glyph, float size) {
    const auto quarter = static_cast<std::uint32_t>(std::lround(std::max(size, 0.25f) * 4.0f));
    const Key key{font_key, glyph, quarter};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    const float px = static_cast<float>(quarter) / 4.0f;
    const GlyphBitmap bm = font.rasterize(glyph, px);
    AtlasGlyph out;
    out.size = px;
    out.left = static_cast<std::int16_t>(bm.left);
    out.top = static_cast<std::int16_t>(bm.top);
    if (bm.width == 0 || bm.height == 0 || bm.width + 2 * kPadding > page_size_ ||
        bm.height + 2 * kPadding > page_size_)
        return glyphs_.emplace(key, out).first->second;

    const std::uint32_t w = bm.width + kPadding, h = bm.height + kPadding;
    if (pages_.empty() || shelf_x_ + w + kPadding > page_size_) {
        shelf_y_ += shelf_h_;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (pages_.empty() || shelf_y_ + h + kPadding > page_size_) {
        pages_.push_back(AtlasPage{page_size_, std::vector<std::uint8_t>(std::size_t{page_size_} * page_size_, 0), 0});
        shelf_x_ = shelf_y_ = shelf_h_ = 0;
    }
    AtlasPage& page = pages_.back();
    const std::uint32_t x0 = shelf_x_ + kPadding, y0 = shelf_y_ + kPadding;
    for (std::uint32_t row = 0; row < bm.height; ++row)
        std::memcpy(&page.coverage[std::size_t{y0 + row} * page_size_ + x0], &bm.coverage[std::size_t{row} * bm.width],
                    bm.width);
    page.revision = ++last_revision_;
    shelf_x_ += w;
    shelf_h_ = std::max(shelf_h_, h);
    out.page = static_cast<std::uint32_t>(pages_.size() - 1);
    out.x = static_cast<std::uint16_t>(x0);
    out.y = static_cast<std::uint16_t>(y0);
    out.width = static_cast<std::uint16_t>(bm.width);
    out.height = static_cast<std::uint16_t>(bm.height);
    return glyphs_.emplace(key, out).first->second;
}

bool GlyphAtlas::trim() {
    if (pages_.size() <= max_pages_) return false;
    pages_.clear();
    glyphs_.clear();
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
    return true;
}

void GlyphAtlas::forget_font(std::uint64_t font_key) {
    std::erase_if(glyphs_, [&](const auto& kv) { return kv.first.font == font_key; });
}

}  // namespace engine
