#pragma once
// Internal: the fast path of PNG decoding for the common picture, an 8-bit RGB or RGBA image
// without interlacing, palette or transparency chunk. The image data is inflated in one call
// (libdeflate) and unfiltered row by row in place into the RGBA pixels, so no second whole-image
// buffer is held. Not API.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/render/image.hpp"

namespace engine::detail {

// The decoded RGBA8 image; nothing when the file is not of the kind this path handles (another
// bit depth or colour type, interlacing, a palette, a tRNS chunk, an unknown critical chunk) or
// anything is wrong with it (a chunk's CRC-32, the zlib stream or its Adler-32, a stream that is
// not exactly the image's rows, a row filter that does not exist): the general decoder then reads
// it and gives the reason.
std::optional<Image> decode_png_fast(std::span<const std::uint8_t> bytes);

}  // namespace engine::detail
