#pragma once
// Internal (not API): writes vertices, indices and batches of one pass.

#include <cmath>

#include "engine/render/glyph_atlas.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/text.hpp"
#include "engine/render/ui_draw.hpp"

namespace engine::detail {

class PassWriter {
public:
    explicit PassWriter(FramePass& pass) : pass_(pass) {}

    // A quad of `size` placed by `anchor` under `world`; uv = (u0, v0, u1, v1), v0 at the top edge.
    void sprite(const Mat4& world, Vec2 size, Vec2 anchor, std::array<float, 4> uv, Color color, TextureKey tex) {
        const float x0 = -(0.5f + anchor.x) * size.x, x1 = x0 + size.x;
        const float y0 = -(0.5f + anchor.y) * size.y, y1 = y0 + size.y;
        const auto c = color.premultiplied();
        const auto base = static_cast<std::uint32_t>(pass_.vertices.size());
        pass_.vertices.push_back({world.transform_point({x0, y0, 0}), {uv[0], uv[3]}, c, 0.0f});
        pass_.vertices.push_back({world.transform_point({x1, y0, 0}), {uv[2], uv[3]}, c, 0.0f});
        pass_.vertices.push_back({world.transform_point({x1, y1, 0}), {uv[2], uv[1]}, c, 0.0f});
        pass_.vertices.push_back({world.transform_point({x0, y1, 0}), {uv[0], uv[1]}, c, 0.0f});
        quad_indices(base, tex);
    }

    // A mesh under `world`; lines become quads `line_width` world units wide.
    void mesh(const Mat4& world, const Mesh& mesh, Color material, TextureKey tex, float line_width) {
        const std::size_t n = mesh.positions.size();
        if (n == 0) return;
        auto color_of = [&](std::size_t i) {
            Color c = material;
            if (i < mesh.colors.size()) {
                c.r *= mesh.colors[i][0];
                c.g *= mesh.colors[i][1];
                c.b *= mesh.colors[i][2];
                c.a *= mesh.colors[i][3];
            }
            return c;
        };
        auto index_at = [&](std::size_t k) -> std::size_t { return mesh.indices.empty() ? k : mesh.indices[k]; };
        const std::size_t count = mesh.indices.empty() ? n : mesh.indices.size();
        if (mesh.topology == PrimitiveTopology::TriangleList) {
            const auto base = static_cast<std::uint32_t>(pass_.vertices.size());
            for (std::size_t i = 0; i < n; ++i) {
                const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2{0, 0};
                pass_.vertices.push_back(
                    {world.transform_point(mesh.positions[i]), uv, color_of(i).premultiplied(), 0.0f});
            }
            const auto first = static_cast<std::uint32_t>(pass_.indices.size());
            std::uint32_t added = 0;
            for (std::size_t k = 0; k + 2 < count; k += 3) {
                const std::size_t a = index_at(k), b = index_at(k + 1), c = index_at(k + 2);
                if (a >= n || b >= n || c >= n) continue;  // out-of-range indices are skipped
                pass_.indices.push_back(base + static_cast<std::uint32_t>(a));
                pass_.indices.push_back(base + static_cast<std::uint32_t>(b));
                pass_.indices.push_back(base + static_cast<std::uint32_t>(c));
                added += 3;
            }
            batch(tex, first, added);
            return;
        }
        const bool strip = mesh.topology == PrimitiveTopology::LineStrip;
        const std::size_t step = strip ? 1 : 2;
        for (std::size_t k = 0; k + 1 < count; k += step) {
            const std::size_t a = index_at(k), b = index_at(k + 1);
            if (a >= n || b >= n) continue;
            line(world.transform_point(mesh.positions[a]), world.transform_point(mesh.positions[b]), color_of(a),
                 color_of(b), line_width, tex);
        }
    }

    // A line as a quad `width` world units wide, in the xy plane.
    void line(Vec3 a, Vec3 b, Color ca, Color cb, float width, TextureKey tex = {}) {
        Vec2 d = b.xy() - a.xy();
        const float len = d.length();
        if (!(len > 0.0f) || !(width > 0.0f)) return;
        d = d / len;
        const Vec3 n{-d.y * width * 0.5f, d.x * width * 0.5f, 0.0f};
        const auto pa = ca.premultiplied(), pb = cb.premultiplied();
        const auto base = static_cast<std::uint32_t>(pass_.vertices.size());
        pass_.vertices.push_back({a - n, {0, 0}, pa, 0.0f});
        pass_.vertices.push_back({b - n, {0, 0}, pb, 0.0f});
        pass_.vertices.push_back({b + n, {0, 0}, pb, 0.0f});
        pass_.vertices.push_back({a + n, {0, 0}, pa, 0.0f});
        quad_indices(base, tex);
    }

    // Glyphs of a laid-out text under `world`; the block is placed by `anchor`. Glyphs are
    // rasterised at `size * raster_scale` pixels and drawn at `size` world units per em.
    void text(const Mat4& world, std::uint64_t font_key, const Font& font, float size, const TextLayout& layout,
              Vec2 anchor, Color color, GlyphAtlas& atlas, float raster_scale) {
        const float ox = -(0.5f + anchor.x) * layout.size.x;
        const float oy = (0.5f - anchor.y) * layout.size.y;
        const auto c = color.premultiplied();
        const float page = static_cast<float>(atlas_page_size(atlas));
        for (const PositionedGlyph& g : layout.glyphs) {
            const AtlasGlyph& a = atlas.get(font_key, font, g.glyph, size * raster_scale);
            if (a.width == 0) continue;
            const float s = a.size / size;  // raster pixels per text pixel
            const float gx0 = g.pen.x + static_cast<float>(a.left) / s;
            const float gy0 = g.pen.y - static_cast<float>(a.top) / s;  // y down
            const float gx1 = gx0 + static_cast<float>(a.width) / s, gy1 = gy0 + static_cast<float>(a.height) / s;
            const float u0 = a.x / page, v0 = a.y / page, u1 = (a.x + a.width) / page, v1 = (a.y + a.height) / page;
            const auto base = static_cast<std::uint32_t>(pass_.vertices.size());
            auto at = [&](float x, float y) { return world.transform_point({ox + x, oy - y, 0.0f}); };
            pass_.vertices.push_back({at(gx0, gy1), {u0, v1}, c, 1.0f});
            pass_.vertices.push_back({at(gx1, gy1), {u1, v1}, c, 1.0f});
            pass_.vertices.push_back({at(gx1, gy0), {u1, v0}, c, 1.0f});
            pass_.vertices.push_back({at(gx0, gy0), {u0, v0}, c, 1.0f});
            quad_indices(base, {TextureKind::GlyphPage, a.page});
        }
    }

    void ui_rect(const UiRoundedRect& r, const std::array<float, 4>& clip) {
        UiVertex v{};
        v.color = r.background.premultiplied();
        v.mode = static_cast<float>(DrawMode::RoundedRect);
        v.half_size = {r.rect.width * 0.5f, r.rect.height * 0.5f};
        v.radii = r.corner_radii;
        v.borders = r.border_widths;
        v.border_left = r.border_colors[0].premultiplied();
        v.border_right = r.border_colors[1].premultiplied();
        v.border_top = r.border_colors[2].premultiplied();
        v.border_bottom = r.border_colors[3].premultiplied();
        v.clip = clip;
        ui_quad(v, r.rect, {0, 0, 1, 1}, last_ui_texture());
    }

    void ui_image(const UiImage& im, TextureKey tex, const std::array<float, 4>& clip) {
        UiVertex v{};
        v.color = im.tint.premultiplied();
        v.mode = static_cast<float>(DrawMode::Texture);
        v.clip = clip;
        std::array<float, 4> uv{0, 0, 1, 1};
        if (im.flip_x) std::swap(uv[0], uv[2]);
        if (im.flip_y) std::swap(uv[1], uv[3]);
        ui_quad(v, im.rect, uv, tex);
    }

    void ui_glyphs(const UiGlyphRun& run, std::uint64_t font_key, const Font& font, GlyphAtlas& atlas,
                   const std::array<float, 4>& clip) {
        UiVertex v{};
        v.color = run.color.premultiplied();
        v.mode = static_cast<float>(DrawMode::Glyph);
        v.clip = clip;
        const float page = static_cast<float>(atlas_page_size(atlas));
        for (const PositionedGlyph& g : run.glyphs) {
            const AtlasGlyph& a = atlas.get(font_key, font, g.glyph, run.font_size);
            if (a.width == 0) continue;
            const float x = std::round(run.origin.x + g.pen.x) + static_cast<float>(a.left);
            const float y = std::round(run.origin.y + g.pen.y) - static_cast<float>(a.top);
            const std::array<float, 4> uv{a.x / page, a.y / page, (a.x + a.width) / page, (a.y + a.height) / page};
            ui_quad(v, UiRectF{x, y, static_cast<float>(a.width), static_cast<float>(a.height)}, uv,
                    {TextureKind::GlyphPage, a.page});
        }
    }

private:
    static std::uint32_t atlas_page_size(const GlyphAtlas& atlas) {
        return atlas.pages().empty() ? 1024u : atlas.pages().front().size;
    }
    void quad_indices(std::uint32_t base, TextureKey tex) {
        const auto first = static_cast<std::uint32_t>(pass_.indices.size());
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) pass_.indices.push_back(base + i);
        batch(tex, first, 6);
    }
    void batch(TextureKey tex, std::uint32_t first, std::uint32_t count) {
        if (count == 0) return;
        if (!pass_.batches.empty()) {
            DrawBatch& last = pass_.batches.back();
            if (last.texture == tex && last.first_index + last.index_count == first) {
                last.index_count += count;
                return;
            }
        }
        pass_.batches.push_back({tex, first, count});
    }
    TextureKey last_ui_texture() const {
        return pass_.ui_batches.empty() ? TextureKey{} : pass_.ui_batches.back().texture;
    }
    void ui_quad(UiVertex v, const UiRectF& r, std::array<float, 4> uv, TextureKey tex) {
        const auto base = static_cast<std::uint32_t>(pass_.ui_vertices.size());
        const float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
        const std::pair<float, float> corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (auto [fx, fy] : corners) {
            v.position = {r.x + fx * r.width, r.y + fy * r.height};
            v.uv = {fx == 0 ? uv[0] : uv[2], fy == 0 ? uv[1] : uv[3]};
            v.local = {v.position.x - cx, v.position.y - cy};
            pass_.ui_vertices.push_back(v);
        }
        const auto first = static_cast<std::uint32_t>(pass_.ui_indices.size());
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) pass_.ui_indices.push_back(base + i);
        if (!pass_.ui_batches.empty()) {
            DrawBatch& last = pass_.ui_batches.back();
            if (last.texture == tex && last.first_index + last.index_count == first) {
                last.index_count += 6;
                return;
            }
        }
        pass_.ui_batches.push_back({tex, first, 6});
    }

    FramePass& pass_;
};

}  // namespace engine::detail
