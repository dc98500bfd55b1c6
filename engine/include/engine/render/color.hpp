#pragma once
// Colours: stored as linear RGBA f32 (straight alpha); components may exceed 1.0 for HDR.

#include <array>
#include <cstdint>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;  // linear, straight alpha

    // A colour from linear components.
    static constexpr Color linear(float r, float g, float b, float a = 1.0f) { return Color{r, g, b, a}; }
    // A colour from sRGB-encoded components in 0..1 (alpha is not encoded).
    static Color srgb(float r, float g, float b, float a = 1.0f);
    // A colour from sRGB bytes.
    static Color srgb_u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color none() { return {0, 0, 0, 0}; }

    // The sRGB-encoded components (r, g, b clamped to 0..1 first), alpha unchanged.
    std::array<float, 4> to_srgb() const;
    // sRGB bytes, rounded.
    std::array<std::uint8_t, 4> to_srgb_u8() const;
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    // Linear components multiplied by alpha (for premultiplied blending).
    constexpr std::array<float, 4> premultiplied() const { return {r * a, g * a, b * a, a}; }
    constexpr bool operator==(const Color&) const = default;
};

// Single-channel transfer functions.
float srgb_to_linear(float encoded);
float linear_to_srgb(float linear);

}  // namespace engine
