#pragma once
// High-dynamic-range post-processing settings of a camera: bloom and tone mapping.

#include <cstdint>

#include "engine/core/math.hpp"

namespace engine {

enum class BloomCompositeMode : std::uint8_t { EnergyConserving, Additive };

// Bloom on an HDR camera: bright parts are blurred over a mip chain and added back.
struct Bloom {
    float intensity = 0.15f;
    float low_frequency_boost = 0.7f;
    float low_frequency_boost_curvature = 0.95f;
    float high_pass_frequency = 1.0f;
    float prefilter_threshold = 0.0f;
    float prefilter_threshold_softness = 0.0f;
    BloomCompositeMode composite_mode = BloomCompositeMode::EnergyConserving;
    std::uint32_t max_mip_dimension = 512;
    Vec2 scale{1.0f, 1.0f};
};

// Display transform applied when an HDR camera's picture is written to its target.
// `TonyMcMapface` is an analytic approximation (hue-preserving compression that desaturates
// very bright colours toward white), not a lookup-table transform.
enum class Tonemapping : std::uint8_t { None, Reinhard, ReinhardLuminance, AcesFitted, TonyMcMapface };

}  // namespace engine
