#pragma once
// Internal: premultiplying straight-alpha sRGB pixels in linear light, as the GPU blends them.

#include <cstddef>
#include <cstdint>

namespace engine::detail {

// Writes `count` RGBA8 pixels of `src` (sRGB, straight alpha) to `dst` premultiplied in linear
// light and sRGB-encoded again; alpha is kept. `dst` may be `src`. Thread-safe.
void premultiply_srgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t count);

}  // namespace engine::detail
