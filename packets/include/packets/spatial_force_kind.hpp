#pragma once
// The kind of a spatial-force beam.

#include <cstdint>

namespace packets {

enum class SpatialForceKind : std::uint8_t {
    Tractor = 0,
    Pressure = 1,
};

// Number of SpatialForceKind variants.
inline constexpr std::uint32_t spatial_force_kind_count = 2;

}  // namespace packets
