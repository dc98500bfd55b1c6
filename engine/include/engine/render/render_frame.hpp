#pragma once
// The extracted frame: what the render systems hand to a backend each frame. Pure data, so the
// null backend and tests see exactly what the GL backend draws.
//
// Conventions: colours are linear and premultiplied; every target stores its top row first;
// UI coordinates are physical pixels of the camera's viewport, origin top-left, y down.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/bloom.hpp"
#include "engine/render/color.hpp"

namespace engine {

class Image;
class GlyphAtlas;

// Fragment modes shared by the world and UI shaders.
enum class DrawMode : std::uint8_t { Texture = 0, Glyph = 1, RoundedRect = 2 };

struct WorldVertex {
    Vec3 position{};
    Vec2 uv{};
    std::array<float, 4> color{};  // premultiplied
    float mode{};                  // DrawMode
};

struct UiVertex {
    Vec2 position{};  // physical pixels
    Vec2 uv{};
    std::array<float, 4> color{};  // premultiplied background / tint / glyph colour
    float mode{};                  // DrawMode
    Vec2 local{};                  // rounded rect: offset from the rect centre
    Vec2 half_size{};
    std::array<float, 4> radii{};        // top-left, top-right, bottom-right, bottom-left
    std::array<float, 4> borders{};      // left, right, top, bottom widths
    std::array<float, 4> border_left{};  // premultiplied border colours per side
    std::array<float, 4> border_right{};
    std::array<float, 4> border_top{};
    std::array<float, 4> border_bottom{};
    std::array<float, 4> clip;  // min x, min y, max x, max y (physical pixels)
};

enum class TextureKind : std::uint8_t { White, Image, GlyphPage };
struct TextureKey {
    TextureKind kind = TextureKind::White;
    std::uint64_t id = 0;  // image id or glyph page index
    bool operator==(const TextureKey&) const = default;
};

// A run of indices drawn with one texture.
struct DrawBatch {
    TextureKey texture{};
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
};

struct FrameTarget {
    bool window = true;
    std::uint64_t image_id = 0;  // when not the window
    std::uint32_t width = 0, height = 0;
};

struct FramePass {
    std::int32_t order = 0;
    FrameTarget target{};
    // Viewport inside the target, physical pixels from the top-left.
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    Mat4 view_projection;          // world to clip space (y up)
    std::optional<Color> clear{};  // none: draw over what the target holds
    std::uint32_t msaa_samples = 1;
    bool hdr = false;
    std::optional<Bloom> bloom{};  // only with hdr
    Tonemapping tonemapping = Tonemapping::None;

    std::vector<WorldVertex> vertices{};
    std::vector<std::uint32_t> indices{};
    std::vector<DrawBatch> batches{};

    std::vector<UiVertex> ui_vertices{};
    std::vector<std::uint32_t> ui_indices{};
    std::vector<DrawBatch> ui_batches{};
};

struct FrameImage {
    std::uint64_t id = 0;
    const Image* image = nullptr;
};

struct RenderFrame {
    bool has_window = false;
    std::uint32_t window_width = 0, window_height = 0;
    Color window_clear = Color::black();  // the window is cleared to this before the passes
    std::vector<FramePass> passes{};      // in drawing order
    std::vector<FrameImage> images{};     // every image a pass draws with or into
    const GlyphAtlas* atlas = nullptr;
    void clear_passes() {
        passes.clear();
        images.clear();
    }
};

// Receives one extracted frame per update.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Draws the frame (and presents it when there is a window).
    virtual void render(const RenderFrame& frame) = 0;
    // The window's last rendered picture as RGBA8 sRGB, top row first; none without a window.
    virtual std::optional<std::vector<std::uint8_t>> read_window_pixels(std::uint32_t& width,
                                                                        std::uint32_t& height) = 0;
    // Whether this backend really draws (false for the null backend).
    virtual bool draws() const = 0;
    // Whether it draws images whose pixels are block-compressed (PixelFormat Bc1 and Bc3) and
    // keeps their textures compressed; when false only Rgba8 images are drawn.
    virtual bool takes_compressed_images() const { return false; }
    // Makes sure the backend holds image `id` as a texture at the image's revision (uploading it
    // now if need be) and keeps that texture from now on until release_texture(id), drawn or not,
    // so that the image's CPU pixels may go. False when it cannot (the null backend holds none).
    virtual bool keep_texture(std::uint64_t /*id*/, const Image& /*image*/) { return false; }
    // Frees the texture of image `id` (the image is gone, or holds its pixels again).
    virtual void release_texture(std::uint64_t /*id*/) {}
};

}  // namespace engine
