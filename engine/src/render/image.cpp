#include "engine/render/image.hpp"

#include <spng.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <memory>

#include "png_fast.hpp"

namespace engine {

std::size_t pixel_bytes(PixelFormat format, std::uint32_t w, std::uint32_t h) {
    const std::size_t blocks = std::size_t{(w + 3) / 4} * ((h + 3) / 4);
    switch (format) {
        case PixelFormat::Bc1:
            return blocks * 8;
        case PixelFormat::Bc3:
            return blocks * 16;
        case PixelFormat::Rgba8:
            break;
    }
    return std::size_t{w} * h * 4;
}

Image Image::blank(std::uint32_t w, std::uint32_t h, Color fill) {
    Image img;
    img.width_ = w;
    img.height_ = h;
    const auto px = fill.to_srgb_u8();
    img.pixels_.resize(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < img.pixels_.size(); i += 4) std::memcpy(&img.pixels_[i], px.data(), 4);
    return img;
}

Image Image::render_target(std::uint32_t w, std::uint32_t h) {
    Image img = blank(w, h);
    img.render_target_ = true;
    return img;
}

Image Image::from_rgba8(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> pixels) {
    Image img;
    if (pixels.size() != std::size_t{w} * h * 4) return img;
    img.width_ = w;
    img.height_ = h;
    img.pixels_ = std::move(pixels);
    return img;
}

Image Image::from_blocks(std::uint32_t w, std::uint32_t h, PixelFormat format, std::vector<std::uint8_t> blocks) {
    Image img;
    if (blocks.size() != pixel_bytes(format, w, h)) return img;
    img.width_ = w;
    img.height_ = h;
    img.format_ = format;
    img.pixels_ = std::move(blocks);
    return img;
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    const std::uint64_t rev = std::max(revision_, other.revision_) + 1;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    format_ = other.format_;
    render_target_ = other.render_target_;
    sampler = other.sampler;
    keep_pixels = other.keep_pixels;
    revision_ = rev;
    return *this;
}

Image& Image::operator=(Image&& other) noexcept {
    if (this == &other) return *this;
    const std::uint64_t rev = std::max(revision_, other.revision_) + 1;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = std::move(other.pixels_);
    format_ = other.format_;
    render_target_ = other.render_target_;
    sampler = other.sampler;
    keep_pixels = other.keep_pixels;
    revision_ = rev;
    other.width_ = other.height_ = 0;
    other.pixels_.clear();
    return *this;
}

std::vector<std::uint8_t>& Image::pixels_mut() {
    ++revision_;
    if (format_ != PixelFormat::Rgba8) {
        format_ = PixelFormat::Rgba8;
        pixels_.clear();
    }
    if (!has_pixels()) pixels_.assign(std::size_t{width_} * height_ * 4, 0);
    return pixels_;
}

void Image::release_pixels() {
    std::vector<std::uint8_t>().swap(pixels_);
}

std::array<std::uint8_t, 4> Image::pixel(std::uint32_t x, std::uint32_t y) const {
    assert(format_ == PixelFormat::Rgba8 && has_pixels());
    assert(x < width_);
    assert(y < height_);
    const std::size_t i = (std::size_t{y} * width_ + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Image::set_render_target(bool on) {
    if (render_target_ != on) ++revision_;
    render_target_ = on;
}

void Image::resize(std::uint32_t w, std::uint32_t h) {
    width_ = w;
    height_ = h;
    format_ = PixelFormat::Rgba8;
    pixels_.assign(std::size_t{w} * h * 4, 0);
    ++revision_;
}

namespace {

// PNG: the common 8-bit RGB and RGBA pictures through the fast path (one inflate call, rows
// unfiltered in place); every other PNG, and any the fast path finds fault with, through libspng,
// straight into the image's pixels, so no second whole-image buffer is held while decoding. With
// `rows_decoded`, the fast path tells all rows at its end; libspng decodes the rows of a
// non-interlaced picture one call at a time and tells them as they come.
ImageResult decode_png(std::span<const std::uint8_t> bytes, const RowsDecoded* rows_decoded) {
    if (auto image = detail::decode_png_fast(bytes)) {
        if (rows_decoded != nullptr)
            (*rows_decoded)(image->pixels().data(), image->width(), image->height(), image->height());
        return std::move(*image);  // the pixels' buffer moves as it is
    }
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) return ImageError{"cannot decode image: out of memory"};
    auto failed = [](int code) { return ImageError{std::string("cannot decode image: ") + spng_strerror(code)}; };
    if (int r = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return failed(r);
    spng_ihdr ihdr{};
    if (int r = spng_get_ihdr(ctx.get(), &ihdr)) return failed(r);
    std::size_t size = 0;
    if (int r = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return failed(r);
    std::vector<std::uint8_t> px(size);
    if (rows_decoded == nullptr || ihdr.interlace_method != 0) {
        if (int r = spng_decode_image(ctx.get(), px.data(), px.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
            return failed(r);
        if (rows_decoded != nullptr) (*rows_decoded)(px.data(), ihdr.width, ihdr.height, ihdr.height);
    } else {
        const int flags = SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE;
        if (int r = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, flags)) return failed(r);
        const std::size_t stride = std::size_t{ihdr.width} * 4;
        for (std::uint32_t row = 0; row < ihdr.height; ++row) {
            const int r = spng_decode_row(ctx.get(), px.data() + row * stride, stride);
            if (r != 0 && !(r == SPNG_EOI && row + 1 == ihdr.height)) return failed(r);
            (*rows_decoded)(px.data(), ihdr.width, ihdr.height, row + 1);
        }
    }
    // The vector's buffer moves into the image as it is (what `rows_decoded` was told of).
    return Image::from_rgba8(ihdr.width, ihdr.height, std::move(px));
}

bool is_png(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return bytes.size() >= sizeof kSignature && std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
}

}  // namespace

ImageResult decode_image(std::span<const std::uint8_t> bytes) {
    return decode_image(bytes, RowsDecoded{});
}

ImageResult decode_image(std::span<const std::uint8_t> bytes, const RowsDecoded& rows_decoded) {
    if (bytes.empty()) return ImageError{"empty image data"};
    if (is_png(bytes)) return decode_png(bytes, rows_decoded ? &rows_decoded : nullptr);
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (data == nullptr) return ImageError{std::string("cannot decode image: ") + stbi_failure_reason()};
    std::vector<std::uint8_t> px(data, data + std::size_t(w) * h * 4);
    stbi_image_free(data);
    if (rows_decoded)
        rows_decoded(px.data(), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                     static_cast<std::uint32_t>(h));
    return Image::from_rgba8(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), std::move(px));
}

std::vector<std::uint8_t> encode_png(const Image& image) {
    std::vector<std::uint8_t> out;
    if (image.empty() || image.format() != PixelFormat::Rgba8 || !image.has_pixels()) return out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
        const auto* p = static_cast<const std::uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    const int ok = stbi_write_png_to_func(sink, &out, static_cast<int>(image.width()), static_cast<int>(image.height()),
                                          4, image.pixels().data(), static_cast<int>(image.width() * 4));
    if (ok == 0) out.clear();
    return out;
}

}  // namespace engine
