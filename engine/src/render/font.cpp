#include "engine/render/font.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cmath>
#include <mutex>

namespace engine {
namespace detail {

// Each font owns its FreeType library instance, so fonts can be created on any thread.
struct FontFace {
    std::vector<std::uint8_t> bytes;  // must outlive `face`
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family;
    std::uint32_t units_per_em = 1000;
    mutable std::mutex mutex;

    ~FontFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

}  // namespace detail

// A default-constructed or moved-from Font holds no face and must be given a loaded one before it
// is queried.
Font::Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

FontResult Font::from_bytes(std::vector<std::uint8_t> bytes) {
    auto f = std::make_unique<detail::FontFace>();
    f->bytes = std::move(bytes);
    if (f->bytes.empty()) return FontError{"empty font data"};
    if (FT_Init_FreeType(&f->library) != 0) return FontError{"cannot initialise FreeType"};
    const FT_Error err =
        FT_New_Memory_Face(f->library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->face);
    if (err != 0) return FontError{"cannot read font data (FreeType error " + std::to_string(err) + ")"};
    if ((f->face->face_flags & FT_FACE_FLAG_SCALABLE) == 0) return FontError{"font is not scalable"};
    f->family = f->face->family_name != nullptr ? f->face->family_name : "";
    f->units_per_em = f->face->units_per_EM != 0 ? f->face->units_per_EM : 1000;
    Font font;
    font.face_ = std::move(f);
    return font;
}

const std::string& Font::family_name() const {
    return face_->family;
}
std::uint32_t Font::units_per_em() const {
    return face_->units_per_em;
}

std::uint32_t Font::glyph_index(char32_t cp) const {
    std::lock_guard lock(face_->mutex);
    return FT_Get_Char_Index(face_->face, static_cast<FT_ULong>(cp));
}

float Font::advance(std::uint32_t glyph, float size) const {
    std::lock_guard lock(face_->mutex);
    FT_Fixed adv = 0;
    if (FT_Get_Advance(face_->face, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0.0f;
    return static_cast<float>(adv) * size / static_cast<float>(face_->units_per_em);
}

float Font::kerning(std::uint32_t left, std::uint32_t right, float size) const {
    std::lock_guard lock(face_->mutex);
    if (!FT_HAS_KERNING(face_->face)) return 0.0f;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(face_->face, left, right, FT_KERNING_UNSCALED, &k) != 0) return 0.0f;
    return static_cast<float>(k.x) * size / static_cast<float>(face_->units_per_em);
}

FontMetrics Font::metrics(float size) const {
    std::lock_guard lock(face_->mutex);
    const float s = size / static_cast<float>(face_->units_per_em);
    const FT_Face f = face_->face;
    const float asc = static_cast<float>(f->ascender) * s;
    const float desc = -static_cast<float>(f->descender) * s;
    const float gap = std::max(0.0f, static_cast<float>(f->height) * s - asc - desc);
    return FontMetrics{asc, desc, gap};
}

GlyphBitmap Font::rasterize(std::uint32_t glyph, float size) const {
    std::lock_guard lock(face_->mutex);
    GlyphBitmap out;
    const FT_Face f = face_->face;
    if (FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0) return out;
    if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;
    if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bm = f->glyph->bitmap;
    out.width = bm.width;
    out.height = bm.rows;
    out.left = f->glyph->bitmap_left;
    out.top = f->glyph->bitmap_top;
    out.coverage.resize(std::size_t{out.width} * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        for (std::uint32_t x = 0; x < out.width; ++x) out.coverage[std::size_t{y} * out.width + x] = row[x];
    }
    return out;
}

}  // namespace engine
