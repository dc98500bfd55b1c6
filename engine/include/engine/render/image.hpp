#pragma once
// CPU-side images: RGBA8 pixels in the sRGB colour space, rows from the top.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/color.hpp"

namespace engine {

// How a texture made from the image is sampled.
enum class ImageSampler : std::uint8_t { Linear, Nearest };

class Image {
public:
    Image() = default;
    Image(const Image&) = default;
    Image(Image&&) noexcept = default;
    // Replacing an image's value (as a store does for an existing handle) moves its revision past
    // both the old and the new value's, so a texture made from the old value is uploaded again.
    Image& operator=(const Image& other);
    Image& operator=(Image&& other) noexcept;
    // A w x h image filled with `fill` (default transparent black).
    static Image blank(std::uint32_t w, std::uint32_t h, Color fill = Color::none());
    // A w x h blank image that cameras can render into and sprites/UI can show.
    static Image render_target(std::uint32_t w, std::uint32_t h);
    // An image from tightly packed RGBA8 sRGB pixels (size must be w * h * 4, else an empty image).
    static Image from_rgba8(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> pixels);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    // Tightly packed RGBA8, top row first; empty once the pixels were released.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Writable pixels; bumps the revision so the renderer uploads them again. Of a released image
    // they come back blank (transparent): the old picture lives only on the GPU.
    std::vector<std::uint8_t>& pixels_mut();
    // RGBA bytes of one pixel (x from the left, y from the top); must be inside, and the image
    // must hold its pixels (both asserted in debug builds).
    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const;

    // Whether the CPU pixels stay once a drawing backend holds the picture as a texture. When
    // false the renderer releases them after the upload (the texture is then the only copy, kept
    // for as long as the image lives). Images decoded from files do not keep them; images made in
    // code do.
    bool keep_pixels = true;
    // False once the pixels were released: size, sampler and revision stay, pixels() is empty.
    bool has_pixels() const { return pixels_.size() == std::size_t{width_} * height_ * 4; }
    // Frees the CPU pixels without moving the revision (the picture itself is unchanged).
    void release_pixels();

    // Whether cameras may render into the image. A render target's picture lives on the GPU:
    // its CPU pixels are only the blank it starts with.
    bool is_render_target() const { return render_target_; }
    void set_render_target(bool on);
    // Changes the size; the content becomes blank (transparent); bumps the revision.
    void resize(std::uint32_t w, std::uint32_t h);

    ImageSampler sampler = ImageSampler::Linear;

    // Counts every change of size or pixels; the renderer re-uploads when it moves.
    std::uint64_t revision() const { return revision_; }

private:
    std::uint32_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    bool render_target_ = false;
    std::uint64_t revision_ = 1;
};

struct ImageError {
    std::string reason;
};
using ImageResult = std::variant<Image, ImageError>;

// Decodes PNG bytes (8-bit RGB and RGBA pictures inflated by libdeflate, every other PNG through
// libspng; other formats stb_image reads through it) into an RGBA8 sRGB image.
ImageResult decode_image(std::span<const std::uint8_t> bytes);
// Encodes an image as PNG bytes; empty on failure.
std::vector<std::uint8_t> encode_png(const Image& image);

}  // namespace engine
