// S3TC block compression of decoded images, for backends that keep textures compressed.

#include <stb_dxt.h>

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/image.hpp"
#include "premultiply.hpp"

namespace engine {

namespace {

// Pictures of at least twice this many pixels are split into bands of about this size, each
// compressed on its own thread (at most kMaxBands of them).
constexpr std::size_t kBandPixels = std::size_t{1} << 20;
constexpr std::size_t kMaxBands = 8;

bool opaque(const std::vector<std::uint8_t>& px) {
    for (std::size_t i = 3; i < px.size(); i += 4) {
        if (px[i] != 255) return false;
    }
    return true;
}

// Compresses the block rows [first, last) of the w x h picture `px` into `out`; blocks over the
// picture's edge repeat its last column and row.
void compress_rows(const std::uint8_t* px, std::uint32_t w, std::uint32_t h, PixelFormat format, std::uint32_t first,
                   std::uint32_t last, std::uint8_t* out) {
    const bool alpha = format == PixelFormat::Bc3;
    const std::size_t block_bytes = alpha ? 16 : 8;
    const std::uint32_t blocks_wide = (w + 3) / 4;
    std::uint8_t block[64];
    for (std::uint32_t by = first; by < last; ++by) {
        for (std::uint32_t bx = 0; bx < blocks_wide; ++bx) {
            for (std::uint32_t y = 0; y < 4; ++y) {
                const std::size_t row = std::min(by * 4 + y, h - 1);
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const std::size_t col = std::min(bx * 4 + x, w - 1);
                    std::memcpy(&block[(y * 4 + x) * 4], &px[(row * w + col) * 4], 4);
                }
            }
            if (alpha) detail::premultiply_srgb(block, block, 16);
            stb_compress_dxt_block(out + (std::size_t{by} * blocks_wide + bx) * block_bytes, block, alpha ? 1 : 0,
                                   STB_DXT_NORMAL);
        }
    }
}

}  // namespace

Image compress_blocks(Image image) {
    if (image.empty() || image.is_render_target() || image.format() != PixelFormat::Rgba8 || !image.has_pixels())
        return image;
    const std::uint32_t w = image.width(), h = image.height();
    const PixelFormat format = opaque(image.pixels()) ? PixelFormat::Bc1 : PixelFormat::Bc3;
    std::vector<std::uint8_t> blocks(pixel_bytes(format, w, h));
    const std::uint32_t block_rows = (h + 3) / 4;
    const std::size_t pixels = std::size_t{w} * h;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bands =
        pixels < 2 * kBandPixels ? 1 : std::min({pixels / kBandPixels, kMaxBands, cores, std::size_t{block_rows}});
    const std::uint8_t* px = image.pixels().data();
    auto band = [&](std::size_t i) {
        const auto first = static_cast<std::uint32_t>(block_rows * i / bands);
        const auto last = static_cast<std::uint32_t>(block_rows * (i + 1) / bands);
        compress_rows(px, w, h, format, first, last, blocks.data());
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < bands; ++i) {
            try {
                helpers.emplace_back(band, i);
            } catch (const std::system_error&) {
                band(i);  // no thread to spare: this one does it
            }
        }
        band(0);
    }
    Image out = Image::from_blocks(w, h, format, std::move(blocks));
    out.sampler = image.sampler;
    out.keep_pixels = image.keep_pixels;
    return out;
}

}  // namespace engine
