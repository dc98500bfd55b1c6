#include "premultiply.hpp"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

// sRGB byte -> linear and linear (in 4096 steps) -> sRGB byte.
struct SrgbTables {
    float to_linear[256];
    std::uint8_t to_srgb[4096];
    SrgbTables() {
        for (int i = 0; i < 256; ++i) {
            const float c = i / 255.0f;
            to_linear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        for (int i = 0; i < 4096; ++i) {
            const float c = i / 4095.0f;
            const float e = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
            to_srgb[i] = static_cast<std::uint8_t>(std::lround(std::clamp(e, 0.0f, 1.0f) * 255.0f));
        }
    }
};

const SrgbTables& tables() {
    static const SrgbTables t;
    return t;
}

}  // namespace

void premultiply_srgb(const std::uint8_t* src, std::uint8_t* dst, std::size_t count) {
    const SrgbTables& t = tables();
    for (std::size_t i = 0; i < count * 4; i += 4) {
        const std::uint8_t a = src[i + 3];
        if (a == 255) {
            if (dst != src) std::copy_n(&src[i], 4, &dst[i]);
            continue;
        }
        const float af = a / 255.0f;
        for (int c = 0; c < 3; ++c)
            dst[i + c] = t.to_srgb[static_cast<int>(t.to_linear[src[i + c]] * af * 4095.0f + 0.5f)];
        dst[i + 3] = a;
    }
}

}  // namespace engine::detail
