#include "engine/render/render_plugin.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/asset_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/window/surface.hpp"
#include "world_access.hpp"

namespace engine {

namespace {

void add_render_defaults_world(World& w) {
    std::vector<Entity> need;
    auto collect = [&](Entity e) {
        if (!w.has<Transform>(e) || !w.has<GlobalTransform>(e) || !w.has<Visibility>(e) ||
            !w.has<InheritedVisibility>(e))
            need.push_back(e);
    };
    for (auto [e, s] : w.query<Entity, const Sprite>()) {
        (void)s;
        collect(e);
    }
    for (auto [e, m] : w.query<Entity, const Mesh2d>()) {
        (void)m;
        collect(e);
    }
    for (auto [e, t] : w.query<Entity, const Text2d>()) {
        (void)t;
        collect(e);
    }
    for (auto [e, c] : w.query<Entity, const Camera>()) {
        (void)c;
        collect(e);
        if (!w.has<OrthographicProjection>(e)) w.insert(e, OrthographicProjection{});
    }
    for (Entity e : need) {
        if (!w.has<Transform>(e)) w.insert(e, Transform{});
        if (!w.has<GlobalTransform>(e)) w.insert(e, GlobalTransform::from(*w.get<Transform>(e)));
        if (!w.has<Visibility>(e)) w.insert(e, Visibility::Inherited);
        if (!w.has<InheritedVisibility>(e)) w.insert(e, InheritedVisibility{});
    }
}

void propagate_subtree(World& w, Entity e, const GlobalTransform& parent) {
    const Children* ch = w.get<Children>(e);
    if (ch == nullptr) return;
    const std::vector<Entity> kids = ch->entities;
    for (Entity c : kids) {
        const Transform* t = w.get<Transform>(c);
        const GlobalTransform g = t != nullptr ? parent.mul(*t) : parent;
        if (t != nullptr) w.set_if_neq(c, g);
        propagate_subtree(w, c, g);
    }
}

void propagate_transforms_world(World& w) {
    std::vector<std::pair<Entity, GlobalTransform>> roots;
    for (auto [e, t] : w.query<Entity, const Transform>(Without<Parent>{}))
        roots.emplace_back(e, GlobalTransform::from(t));
    for (auto& [e, g] : roots) {
        w.set_if_neq(e, g);
        propagate_subtree(w, e, g);
    }
}

// What propagate_visibility keeps between frames so that it does not allocate.
struct VisibilityScratch {
    std::vector<std::int8_t> memo;  // by entity index: -1 not yet known, else shown (1) or not (0)
    std::vector<std::pair<Entity, bool>> out;
};

void propagate_visibility_world(World& w, VisibilityScratch& scratch) {
    auto& memo = scratch.memo;
    memo.assign(memo.size(), -1);
    // Whether `e` is shown: Visible shows, Hidden hides, Inherited (or none) follows the parent.
    auto shown = [&](auto& self, Entity e) -> bool {
        if (e.index() >= memo.size()) memo.resize(std::size_t{e.index()} + 1, -1);
        if (memo[e.index()] >= 0) return memo[e.index()] != 0;
        const Visibility* v = w.get<Visibility>(e);
        bool r = true;
        if (v != nullptr && *v == Visibility::Visible)
            r = true;
        else if (v != nullptr && *v == Visibility::Hidden)
            r = false;
        else if (const Parent* p = w.get<Parent>(e); p != nullptr && w.is_alive(p->entity))
            r = self(self, p->entity);
        memo[e.index()] = r ? 1 : 0;
        return r;
    };
    auto& out = scratch.out;
    out.clear();
    for (auto [e, v] : w.query<Entity, const Visibility>()) {
        (void)v;
        out.emplace_back(e, shown(shown, e));
    }
    for (auto [e, vis] : out) w.set_if_neq(e, InheritedVisibility{vis});
}

void update_cameras_world(World& w) {
    const Window* window = detail::primary_window(w);
    const auto* images = w.get_resource<Assets<Image>>();
    for (auto [e, cam, proj] : w.query<Entity, Mut<Camera>, Opt<Mut<OrthographicProjection>>>()) {
        (void)e;
        Camera& c = cam.bypass_change_detection();
        Camera::Computed comp;
        if (c.target.image) {
            const Image* img = images != nullptr ? images->get(c.target.image) : nullptr;
            if (img != nullptr && !img->empty()) {
                comp.target_width = img->width();
                comp.target_height = img->height();
                comp.scale_factor = 1.0f;
                comp.valid = true;
            }
        } else if (window != nullptr && window->physical_width() > 0 && window->physical_height() > 0) {
            comp.target_width = window->physical_width();
            comp.target_height = window->physical_height();
            comp.scale_factor = window->scale_factor();
            comp.valid = true;
        }
        c.computed = comp;
        const auto size = c.logical_viewport_size();
        if (!size) {
            c.computed.valid = false;
            continue;
        }
        OrthographicProjection fallback;
        OrthographicProjection& p = proj ? proj.bypass_change_detection() : fallback;
        p.update(size->x, size->y);
        c.computed.projection = p.matrix();
    }
}

// Images about to be drawn that do not keep their pixels give them up once the backend holds
// their texture, one at a time (so that a frame showing many new images never holds two copies of
// them all); the textures of released images that are gone, or hold pixels again, are freed.
void release_uploaded_pixels(World& w, RenderState& state, const RenderFrame& frame) {
    auto images = w.get_resource_mut<Assets<Image>>();
    if (!images || !state.backend) return;
    // The pictures do not change: the store is not marked changed.
    Assets<Image>& store = images.bypass_change_detection();
    std::erase_if(state.released_images, [&](std::uint64_t id) {
        const Image* img = store.get(id);
        if (img != nullptr && !img->has_pixels()) return false;
        state.backend->release_texture(id);
        return true;
    });
    for (const FrameImage& fi : frame.images) {
        const Image* img = fi.image;
        if (img == nullptr || img->keep_pixels || img->is_render_target() || !img->has_pixels() || img->empty())
            continue;
        if (!state.backend->keep_texture(fi.id, *img)) continue;
        const auto handle = store.handle(fi.id);
        if (Image* mut = handle ? store.get_mut(handle) : nullptr) {
            mut->release_pixels();
            state.released_images.insert(fi.id);
        }
    }
}

void render_frame_world(World& w) {
    if (!w.has_resource<RenderState>()) return;
    w.resource_mut<RenderState>().bypass_change_detection().atlas.trim();
    RenderFrame frame = extract_frame(w, std::move(w.resource_mut<RenderState>().bypass_change_detection().last_frame));
    RenderState& state = w.resource_mut<RenderState>().bypass_change_detection();
    release_uploaded_pixels(w, state, frame);
    if (state.backend) state.backend->render(frame);
    // Forget cached layouts of texts that are gone.
    std::erase_if(state.text_cache, [&](const auto& kv) {
        const Entity e(static_cast<std::uint32_t>(kv.first & 0xffffffffu), static_cast<std::uint32_t>(kv.first >> 32));
        return !w.has<Text2d>(e);
    });
    // Image pointers are valid only while the frame is drawn.
    for (FrameImage& fi : frame.images) fi.image = nullptr;
    state.last_frame = std::move(frame);
    if (auto g = w.get_resource_mut<GizmoStore>()) g.bypass_change_detection().clear_lines();
}

}  // namespace

void add_render_defaults(SystemContext& cx) {
    add_render_defaults_world(cx.world());
}
void propagate_transforms(SystemContext& cx) {
    propagate_transforms_world(cx.world());
}
void propagate_visibility(SystemContext& cx) {
    propagate_visibility_world(cx.world(), cx.local<VisibilityScratch>());
}
void update_cameras(SystemContext& cx) {
    update_cameras_world(cx.world());
}
void render_frame(SystemContext& cx) {
    render_frame_world(cx.world());
}

struct ImageLoadingChoice::State {
    mutable std::mutex lock;
    mutable std::condition_variable made;
    std::optional<ImageLoading> choice;
};

ImageLoadingChoice::ImageLoadingChoice() : state_(std::make_shared<State>()) {}

void ImageLoadingChoice::decide(ImageLoading loading) const {
    if (loading == ImageLoading::ByRenderer) return;
    {
        std::lock_guard guard(state_->lock);
        if (state_->choice) return;
        state_->choice = loading;
    }
    state_->made.notify_all();
}

ImageLoading ImageLoadingChoice::wait(std::chrono::milliseconds patience) const {
    std::unique_lock guard(state_->lock);
    if (!state_->made.wait_for(guard, patience, [&] { return state_->choice.has_value(); })) {
        log::warn("No renderer chose how to hold images; loading them as RGBA8");
        state_->choice = ImageLoading::Rgba8;
    }
    return *state_->choice;
}

bool ImageLoadingChoice::decided() const {
    std::lock_guard guard(state_->lock);
    return state_->choice.has_value();
}

void register_image_and_font_loaders(App& app, ImageLoading loading) {
    app.init_resource<ImageLoadingChoice>();
    const ImageLoadingChoice choice = app.world().resource<ImageLoadingChoice>();
    choice.decide(loading);
    register_asset_loader<Image>(
        app, {"png"},
        [choice](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Image, std::string> {
            auto image = decode_blocks(bytes, [&] { return choice.wait() == ImageLoading::Compressed; });
            if (auto* err = std::get_if<ImageError>(&image)) return std::move(err->reason);
            Image decoded = std::get<0>(std::move(image));
            decoded.keep_pixels = false;  // the texture is enough once it is on the GPU
            return decoded;
        });
    register_asset_loader<Font>(
        app, {"ttf", "otf"},
        [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Font, std::string> {
            auto font = Font::from_bytes(std::move(bytes));
            if (auto* err = std::get_if<FontError>(&font)) return std::move(err->reason);
            return std::get<0>(std::move(font));
        });
}

void RenderPlugin::build(App& app) {
    add_assets<Image>(app);
    add_assets<TextureAtlasLayout>(app);
    add_assets<Mesh>(app);
    add_assets<ColorMaterial>(app);
    add_assets<Font>(app);
    app.init_resource<ClearColor>();
    app.init_resource<GizmoStore>();
    app.init_resource<UiDrawList>();
    World& w = app.world();
    RenderState state;
    if (const auto* ws = w.get_resource<WindowSurface>();
        ws != nullptr && ws->surface && ws->surface->has_gl_context()) {
        auto made = make_gl_backend(ws->surface);
        if (auto* b = std::get_if<std::unique_ptr<RenderBackend>>(&made))
            state.backend = std::move(*b);
        else
            log::error("Cannot start the renderer: {}", std::get<std::string>(made));
    }
    if (!state.backend) state.backend = std::make_unique<NullBackend>();
    // Pictures go to a backend that keeps them compressed as blocks, made on the loader threads
    // (also for loads requested before, unless their registration chose otherwise).
    register_image_and_font_loaders(
        app, state.backend->takes_compressed_images() ? ImageLoading::Compressed : ImageLoading::Rgba8);
    w.insert_resource(std::move(state));
    app.add_systems<add_render_defaults, propagate_transforms, propagate_visibility, update_cameras>(Phase::PostUpdate)
        .chain();
    app.add_system<render_frame>(Phase::Last);
}

std::optional<Image> capture_window(World& world) {
    auto st = world.get_resource_mut<RenderState>();
    if (!st || !st.bypass_change_detection().backend) return std::nullopt;
    std::uint32_t w = 0, h = 0;
    auto px = st.bypass_change_detection().backend->read_window_pixels(w, h);
    if (!px) return std::nullopt;
    return Image::from_rgba8(w, h, std::move(*px));
}

bool save_screenshot(World& world, const std::string& path) {
    auto img = capture_window(world);
    if (!img) return false;
    const auto png = encode_png(*img);
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace engine
