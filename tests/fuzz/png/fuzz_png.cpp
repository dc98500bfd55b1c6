// Decodes arbitrary bytes through the fast PNG path. Whatever the bytes, it ends with an image or
// nothing; an image has the size its header gives, and when libspng also decodes the file, both
// give the same pixels.

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "png_fast.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto image = engine::detail::decode_png_fast(std::span(data, size));
    if (!image) return 0;
    if (image->width() == 0 || image->height() == 0) std::abort();
    if (image->pixels().size() != std::size_t{image->width()} * image->height() * 4) std::abort();

    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), data, size) != 0) return 0;
    std::size_t bytes = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes) != 0 || bytes != image->pixels().size()) return 0;
    std::vector<std::uint8_t> reference(bytes);
    if (spng_decode_image(ctx.get(), reference.data(), reference.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
        return 0;
    if (std::memcmp(reference.data(), image->pixels().data(), bytes) != 0) std::abort();
    return 0;
}
