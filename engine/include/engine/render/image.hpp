#pragma once
// CPU-side images: RGBA8 pixels in the sRGB colour space, rows from the top, or the same picture
// block-compressed for a drawing backend that takes it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/render/color.hpp"

namespace engine {

// How a texture made from the image is sampled.
enum class ImageSampler : std::uint8_t { Linear, Nearest };

// How an image holds its picture. Rgba8: 4 bytes per pixel, sRGB, straight alpha. Bc1 and Bc3:
// S3TC blocks of 4 x 4 pixels (8 and 16 bytes), rows of blocks from the top, of the picture
// premultiplied in linear light and sRGB-encoded, ready for the GPU as they are; Bc1 only for
// wholly opaque pictures.
enum class PixelFormat : std::uint8_t { Rgba8, Bc1, Bc3 };

// Bytes a w x h picture takes in `format` (partial blocks at the edges count whole).
std::size_t pixel_bytes(PixelFormat format, std::uint32_t w, std::uint32_t h);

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
    // An image from blocks in a compressed format (size must be pixel_bytes(format, w, h), else an
    // empty image).
    static Image from_blocks(std::uint32_t w, std::uint32_t h, PixelFormat format, std::vector<std::uint8_t> blocks);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    PixelFormat format() const { return format_; }
    // The picture in format(): tightly packed RGBA8, top row first, or blocks; empty once the
    // pixels were released.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Writable RGBA8 pixels; bumps the revision so the renderer uploads them again. Of a released
    // or block-compressed image they come back blank (transparent) as Rgba8: the old picture
    // lives only on the GPU, or only in its blocks.
    std::vector<std::uint8_t>& pixels_mut();
    // RGBA bytes of one pixel (x from the left, y from the top); must be inside, and the image
    // must hold its pixels as Rgba8 (both asserted in debug builds).
    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const;

    // Whether the CPU pixels stay once a drawing backend holds the picture as a texture. When
    // false the renderer releases them after the upload (the texture is then the only copy, kept
    // for as long as the image lives). Images decoded from files do not keep them; images made in
    // code do.
    bool keep_pixels = true;
    // False once the pixels were released: size, sampler and revision stay, pixels() is empty.
    bool has_pixels() const { return pixels_.size() == pixel_bytes(format_, width_, height_); }
    // Frees the CPU pixels without moving the revision (the picture itself is unchanged).
    void release_pixels();

    // Whether cameras may render into the image. A render target's picture lives on the GPU:
    // its CPU pixels are only the blank it starts with.
    bool is_render_target() const { return render_target_; }
    void set_render_target(bool on);
    // Changes the size; the content becomes blank (transparent) Rgba8; bumps the revision.
    void resize(std::uint32_t w, std::uint32_t h);

    ImageSampler sampler = ImageSampler::Linear;

    // Counts every change of size or pixels; the renderer re-uploads when it moves.
    std::uint64_t revision() const { return revision_; }

private:
    std::uint32_t width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    PixelFormat format_ = PixelFormat::Rgba8;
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

// Told while a picture is decoded, on the decoding thread: the first `rows` rows of the w x h RGBA8
// buffer at `pixels` (the buffer the decoded image will hold) are final.
using RowsDecoded =
    std::function<void(const std::uint8_t* pixels, std::uint32_t w, std::uint32_t h, std::uint32_t rows)>;
// Decodes as above, telling `rows_decoded` as the rows of a non-interlaced PNG come (row by row),
// and once at the end for other pictures.
ImageResult decode_image(std::span<const std::uint8_t> bytes, const RowsDecoded& rows_decoded);
// Encodes an Rgba8 image as PNG bytes; empty on failure (or for a compressed image).
std::vector<std::uint8_t> encode_png(const Image& image);

// The Rgba8 image's picture block-compressed: Bc1 when every pixel is opaque, else Bc3, with the
// size, sampler and keep_pixels of the original. Big pictures are compressed in bands on several
// threads. An image that is empty, a render target or not Rgba8 comes back as it is.
Image compress_blocks(Image image);

// Decodes like decode_image and, when `wanted()` says so, block-compresses the picture as
// compress_blocks does. The bands of a big PNG are compressed on other threads while the rest is
// still being decoded, so the blocks are ready soon after the last row. `wanted` is called once,
// on another thread for big pictures (it may wait), after decoding for small ones.
ImageResult decode_blocks(std::span<const std::uint8_t> bytes, const std::function<bool()>& wanted);

}  // namespace engine
