#pragma once
// The render plugin: asset stores, transform and visibility propagation, camera updates, and
// the end-of-frame extraction that hands a RenderFrame to the backend.
//
// Frame model:
//   PostUpdate: add_render_defaults -> propagate_transforms -> propagate_visibility -> update_cameras
//   Last:       render_frame (extract every active camera in order, hand the backend the images
//               that do not keep their CPU pixels and release those, draw, clear gizmo lines)
// Drawables: Sprite, Mesh2d (+ MeshMaterial2d), Text2d, gizmo lines, UiDrawList items.
// Within a camera, world drawables are drawn by ascending global z; at equal z sprites come
// before meshes and meshes before texts, each kind in query (insertion) order; gizmo lines come
// after the world drawables and UI items after those.

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"
#include "engine/core/system.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/render/gl_backend.hpp"
#include "engine/render/glyph_atlas.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/text2d.hpp"
#include "engine/render/transform.hpp"
#include "engine/render/ui_draw.hpp"
#include "engine/render/visibility.hpp"

namespace engine {

// Resource: the backend that draws each frame (the null backend unless a window gave a GL one),
// the glyph atlas and the last extracted frame (kept for tests and statistics).
struct RenderState {
    std::unique_ptr<RenderBackend> backend;
    GlyphAtlas atlas;
    RenderFrame last_frame;  // its image pointers are cleared after drawing
    struct CachedText {
        std::string text;
        std::uint64_t font = 0;
        float size = 0;
        std::optional<float> wrap;
        JustifyText justify = JustifyText::Left;
        TextLayout layout;
    };
    std::unordered_map<std::uint64_t, CachedText> text_cache;  // by entity bits
    // Images whose CPU pixels were released: the backend's texture is their only copy.
    std::unordered_set<std::uint64_t> released_images;
};

// Registers the render stores, the loaders of images and fonts, and the render systems.
struct RenderPlugin : Plugin {
    void build(App& app) override;
};

// What the image loader makes of a decoded picture: Rgba8 as decoded, or Compressed into blocks
// (see compress_blocks) for a backend that takes compressed images; ByRenderer: whichever suits
// the backend RenderPlugin makes, which must then follow (loads that finish decoding before it is
// built wait for its choice).
enum class ImageLoading : std::uint8_t { Rgba8, Compressed, ByRenderer };

// Resource: the image loader's choice, made once (by the first registration that names one, or by
// RenderPlugin); shared with the loader threads.
class ImageLoadingChoice {
public:
    ImageLoadingChoice();
    // Makes the choice unless it was made before.
    void decide(ImageLoading loading) const;
    // The choice, waiting until it is made (for at most `patience`, then Rgba8 with a warning).
    ImageLoading wait(std::chrono::milliseconds patience = std::chrono::seconds(10)) const;
    // Whether it was made.
    bool decided() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Registers the asset loaders of the renderer's types (RenderPlugin calls it with its backend's
// choice): "png" -> Image (sRGB; not keeping its pixels once a drawing backend holds them, see
// Image::keep_pixels), "ttf" and "otf" -> Font (a variable font at its default instance).
void register_image_and_font_loaders(App& app, ImageLoading loading = ImageLoading::Rgba8);

// Systems (registered by RenderPlugin; public for tests that run them alone).
void add_render_defaults(SystemContext& cx);
void propagate_transforms(SystemContext& cx);
void propagate_visibility(SystemContext& cx);
void update_cameras(SystemContext& cx);
void render_frame(SystemContext& cx);

// Builds the frame the render system would draw now, without drawing it.
RenderFrame extract_frame(World& world);
// The same, writing into the buffers of `recycled` (an earlier frame, whose contents are dropped)
// so that a steady scene allocates nothing.
RenderFrame extract_frame(World& world, RenderFrame recycled);

// Registers a gizmo group with a default configuration.
template <typename G>
void init_gizmo_group(App& app) {
    app.init_resource<GizmoStore>();
    app.world().resource_mut<GizmoStore>().bypass_change_detection().config<G>();
}

// The window's last drawn picture as an RGBA8 image (none without a drawing backend).
std::optional<Image> capture_window(World& world);
// capture_window written as a PNG file; false on failure.
bool save_screenshot(World& world, const std::string& path);

}  // namespace engine
