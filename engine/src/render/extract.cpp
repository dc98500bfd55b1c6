// Extraction: turns the world's cameras and drawables into a RenderFrame.
//
// Steps:
//   1. collect_cameras: active cameras with computed targets, sorted by order (stable);
//   2. collect_drawables: visible sprites, meshes, texts with their global transform, z, layers;
//   3. per camera: filter by layers, sort by z (stable), write vertices (PassWriter), then the
//      gizmo lines of groups sharing a layer, then the UI items the camera draws;
//   4. list every image used, so the backend can upload or allocate it.

#include <algorithm>
#include <unordered_set>

#include "engine/render/render_plugin.hpp"
#include "frame_builder.hpp"
#include "world_access.hpp"

namespace engine {

namespace {

struct CameraEntry {
    Entity entity;
    const Camera* camera;
    const GlobalTransform* transform;
    RenderLayers layers;
    std::size_t seq;
    bool is_default_ui;
};

enum class DrawKind : std::uint8_t { Sprite, Mesh, Text };

struct DrawEntry {
    float z;
    std::size_t seq;
    DrawKind kind;
    Entity entity;
    RenderLayers layers;
    const GlobalTransform* transform;
};

std::uint64_t image_id(const Handle<Image>& h) {
    return detail::handle_key(h);
}

// An empty pass holding the buffers of `old`.
FramePass reuse_pass(FramePass&& old) {
    FramePass pass;
    pass.vertices = std::move(old.vertices);
    pass.indices = std::move(old.indices);
    pass.batches = std::move(old.batches);
    pass.ui_vertices = std::move(old.ui_vertices);
    pass.ui_indices = std::move(old.ui_indices);
    pass.ui_batches = std::move(old.ui_batches);
    pass.vertices.clear();
    pass.indices.clear();
    pass.batches.clear();
    pass.ui_vertices.clear();
    pass.ui_indices.clear();
    pass.ui_batches.clear();
    return pass;
}

}  // namespace

RenderFrame extract_frame(World& world) {
    return extract_frame(world, RenderFrame{});
}

RenderFrame extract_frame(World& world, RenderFrame recycled) {
    RenderFrame frame;
    frame.images = std::move(recycled.images);
    frame.images.clear();
    std::vector<FramePass> spare = std::move(recycled.passes);
    std::size_t next_spare = 0;
    frame.passes.reserve(spare.size());
    RenderState* state = detail::resource_ptr<RenderState>(world);
    GlyphAtlas* atlas = state != nullptr ? &state->atlas : nullptr;
    frame.atlas = atlas;

    const Window* window = detail::primary_window(world);
    // A window of no area (minimised) is neither cleared nor presented: it keeps its picture.
    if (window != nullptr && window->physical_width() > 0 && window->physical_height() > 0) {
        frame.has_window = true;
        frame.window_width = window->physical_width();
        frame.window_height = window->physical_height();
    }
    const ClearColor* clear = detail::resource_ptr<ClearColor>(world);
    const Color clear_color = clear != nullptr ? clear->color : ClearColor{}.color;
    frame.window_clear = clear_color;

    const auto* images = detail::resource_ptr<Assets<Image>>(world);
    const auto* layouts = detail::resource_ptr<Assets<TextureAtlasLayout>>(world);
    const auto* meshes = detail::resource_ptr<Assets<Mesh>>(world);
    const auto* materials = detail::resource_ptr<Assets<ColorMaterial>>(world);
    const auto* fonts = detail::resource_ptr<Assets<Font>>(world);
    const auto* default_font = detail::resource_ptr<DefaultFont>(world);
    auto* gizmos = detail::resource_ptr<GizmoStore>(world);
    const auto* ui = detail::resource_ptr<UiDrawList>(world);

    std::unordered_set<std::uint64_t> used_images;
    auto use_image = [&](const Handle<Image>& h) -> std::optional<TextureKey> {
        if (images == nullptr) return std::nullopt;
        const Image* img = images->get(h);
        if (img == nullptr || img->empty()) return std::nullopt;
        const std::uint64_t id = image_id(h);
        if (used_images.insert(id).second) frame.images.push_back({id, img});
        return TextureKey{TextureKind::Image, id};
    };

    // 1. Cameras.
    std::vector<CameraEntry> cameras;
    detail::for_each_camera(world, [&](Entity e, const Camera& cam, const GlobalTransform& gt,
                                       const RenderLayers* layers, bool is_default_ui) {
        if (!cam.is_active || !cam.computed.valid) return;
        cameras.push_back({e, &cam, &gt, layers != nullptr ? *layers : RenderLayers{}, cameras.size(), is_default_ui});
    });
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const CameraEntry& a, const CameraEntry& b) { return a.camera->order < b.camera->order; });

    // The camera that draws UI items naming none.
    Entity default_ui = Entity::null();
    for (const auto& c : cameras)
        if (c.is_default_ui) default_ui = c.entity;
    if (default_ui.is_null())
        for (const auto& c : cameras)
            if (c.camera->target.is_window()) default_ui = c.entity;  // highest order wins (sorted ascending)

    // 2. Drawables.
    std::vector<DrawEntry> draws;
    std::size_t seq = 0;
    detail::for_each_drawable<DrawKind>(
        world, [&](Entity e, DrawKind kind, const GlobalTransform& gt, const RenderLayers* layers) {
            draws.push_back({gt.translation().z, seq++, kind, e, layers != nullptr ? *layers : RenderLayers{}, &gt});
        });
    std::stable_sort(draws.begin(), draws.end(), [](const DrawEntry& a, const DrawEntry& b) { return a.z < b.z; });

    // 3. Passes.
    std::unordered_set<std::uint64_t> cleared_targets;
    for (const CameraEntry& c : cameras) {
        const Camera& cam = *c.camera;
        FramePass pass = next_spare < spare.size() ? reuse_pass(std::move(spare[next_spare++])) : FramePass{};
        pass.order = cam.order;
        if (cam.target.image) {
            const Image* img = images != nullptr ? images->get(cam.target.image) : nullptr;
            if (img == nullptr || img->empty() || !img->is_render_target()) continue;
            use_image(cam.target.image);
            pass.target = FrameTarget{false, image_id(cam.target.image), img->width(), img->height()};
        } else {
            if (!frame.has_window) continue;
            pass.target = FrameTarget{true, 0, frame.window_width, frame.window_height};
        }
        const auto vp = cam.physical_viewport();
        if (!vp) continue;
        pass.x = vp->x;
        pass.y = vp->y;
        pass.width = vp->width;
        pass.height = vp->height;
        pass.view_projection = cam.computed.projection * c.transform->matrix.inverse();
        // The default clear happens once per target and frame, by the first camera drawing into it.
        const std::uint64_t target_key = pass.target.window ? 0 : pass.target.image_id;
        const bool first_on_target = cleared_targets.insert(target_key).second;
        switch (cam.clear_color.kind) {
            case ClearColorConfig::Kind::Default:
                if (first_on_target) pass.clear = clear_color;
                break;
            case ClearColorConfig::Kind::Custom:
                pass.clear = cam.clear_color.color;
                break;
            case ClearColorConfig::Kind::None:
                pass.clear = std::nullopt;
                break;
        }
        pass.msaa_samples = cam.msaa_samples;
        pass.hdr = cam.hdr;
        if (cam.hdr) {
            pass.tonemapping = cam.tonemapping;
            if (const Bloom* b = detail::component_ptr<Bloom>(world, c.entity)) pass.bloom = *b;
        }
        // World units per physical pixel, for lines and text rasterisation.
        const float area_w = std::abs(1.0f / (cam.computed.projection.m[0][0] * 0.5f));
        const float units_per_px = vp->width > 0 ? area_w / static_cast<float>(vp->width) : 1.0f;
        const float px_per_unit = units_per_px > 0.0f ? 1.0f / units_per_px : 1.0f;

        detail::PassWriter out(pass);
        for (const DrawEntry& d : draws) {
            if (!d.layers.intersects(c.layers)) continue;
            const Mat4& m = d.transform->matrix;
            switch (d.kind) {
                case DrawKind::Sprite: {
                    const Sprite* s = detail::component_ptr<Sprite>(world, d.entity);
                    const Image* img = images != nullptr ? images->get(s->image) : nullptr;
                    if (img == nullptr || img->empty()) break;
                    const auto tex = use_image(s->image);
                    const float iw = static_cast<float>(img->width()), ih = static_cast<float>(img->height());
                    URect cell{0, 0, img->width(), img->height()};
                    if (s->texture_atlas.layout && layouts != nullptr) {
                        const TextureAtlasLayout* l = layouts->get(s->texture_atlas.layout);
                        if (l == nullptr || s->texture_atlas.index >= l->textures.size()) break;
                        cell = l->textures[s->texture_atlas.index];
                    }
                    std::array<float, 4> uv{cell.x / iw, cell.y / ih, (cell.x + cell.width) / iw,
                                            (cell.y + cell.height) / ih};
                    if (s->flip_x) std::swap(uv[0], uv[2]);
                    if (s->flip_y) std::swap(uv[1], uv[3]);
                    const Vec2 size =
                        s->custom_size.value_or(Vec2{static_cast<float>(cell.width), static_cast<float>(cell.height)});
                    out.sprite(m, size, s->anchor.offset, uv, s->color, *tex);
                    break;
                }
                case DrawKind::Mesh: {
                    const Mesh2d* mh = detail::component_ptr<Mesh2d>(world, d.entity);
                    const Mesh* mesh = meshes != nullptr ? meshes->get(mh->mesh) : nullptr;
                    if (mesh == nullptr) break;
                    Color color = Color::white();
                    TextureKey tex{};
                    if (const MeshMaterial2d* mm = detail::component_ptr<MeshMaterial2d>(world, d.entity)) {
                        const ColorMaterial* mat = materials != nullptr ? materials->get(mm->material) : nullptr;
                        if (mat == nullptr) break;  // a material not (yet) in the store draws nothing
                        color = mat->color;
                        if (mat->alpha_mode == AlphaMode2d::Opaque) color.a = 1.0f;
                        if (mat->texture) {
                            if (auto t = use_image(mat->texture)) tex = *t;
                        }
                    }
                    out.mesh(m, *mesh, color, tex, units_per_px);
                    break;
                }
                case DrawKind::Text: {
                    if (atlas == nullptr || fonts == nullptr) break;
                    const Text2d* t = detail::component_ptr<Text2d>(world, d.entity);
                    const Handle<Font>* fh =
                        t->font ? &t->font : (default_font != nullptr ? &default_font->font : nullptr);
                    const Font* font = fh != nullptr ? fonts->get(*fh) : nullptr;
                    if (font == nullptr) break;
                    const std::uint64_t key = detail::handle_key(*fh);
                    auto& cache = state->text_cache[d.entity.to_bits()];
                    if (cache.layout.line_count == 0 || cache.text != t->text || cache.font != key ||
                        cache.size != t->font_size || cache.wrap != t->wrap_width || cache.justify != t->justify) {
                        cache.text = t->text;
                        cache.font = key;
                        cache.size = t->font_size;
                        cache.wrap = t->wrap_width;
                        cache.justify = t->justify;
                        cache.layout = layout_text(
                            *font, t->text,
                            TextStyle{.size = t->font_size, .wrap_width = t->wrap_width, .justify = t->justify});
                    }
                    // Rasterise at the size the glyphs cover on screen (clamped to sane limits).
                    const float scale_xy = Vec3{m.m[0][0], m.m[0][1], m.m[0][2]}.length();
                    const float raster = std::clamp(px_per_unit * scale_xy, 0.25f, 8.0f);
                    out.text(m, key, *font, t->font_size, cache.layout, t->anchor.offset, t->color, *atlas, raster);
                    break;
                }
            }
        }
        if (gizmos != nullptr) {
            for (const auto& [type, group] : gizmos->groups()) {
                if (!group.config.enabled || !group.config.render_layers.intersects(c.layers)) continue;
                const float width = group.config.line_width * cam.computed.scale_factor * units_per_px;
                for (const GizmoLine& l : group.lines) out.line(l.start, l.end, l.start_color, l.end_color, width);
            }
        }
        if (ui != nullptr && atlas != nullptr) {
            for (const UiDrawItem& item : ui->items) {
                const Entity target = item.camera.is_null() ? default_ui : item.camera;
                if (target != c.entity) continue;
                const std::array<float, 4> clip =
                    item.clip ? std::array<float, 4>{item.clip->x, item.clip->y, item.clip->x + item.clip->width,
                                                     item.clip->y + item.clip->height}
                              : std::array<float, 4>{-1e9f, -1e9f, 1e9f, 1e9f};
                if (const auto* r = std::get_if<UiRoundedRect>(&item.shape)) {
                    out.ui_rect(*r, clip);
                } else if (const auto* im = std::get_if<UiImage>(&item.shape)) {
                    if (auto tex = use_image(im->image)) out.ui_image(*im, *tex, clip);
                } else if (const auto* g = std::get_if<UiGlyphRun>(&item.shape)) {
                    const Font* font = fonts != nullptr ? fonts->get(g->font) : nullptr;
                    if (font != nullptr) out.ui_glyphs(*g, detail::handle_key(g->font), *font, *atlas, clip);
                }
            }
        }
        frame.passes.push_back(std::move(pass));
    }
    return frame;
}

}  // namespace engine
