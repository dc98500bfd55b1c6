#include "engine/render/color.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

float srgb_to_linear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color Color::srgb(float r, float g, float b, float a) {
    return Color{srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), a};
}

Color Color::srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    return srgb(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

std::array<float, 4> Color::to_srgb() const {
    auto enc = [](float c) { return linear_to_srgb(std::clamp(c, 0.0f, 1.0f)); };
    return {enc(r), enc(g), enc(b), a};
}

std::array<std::uint8_t, 4> Color::to_srgb_u8() const {
    const auto s = to_srgb();
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(s[0]), byte(s[1]), byte(s[2]), byte(s[3])};
}

}  // namespace engine
