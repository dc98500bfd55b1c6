#pragma once
// The ship-status display: segmented ring gauges at the bottom centre of the window (render layer 3,
// the HDR HUD camera) for hull, shield, energy, speed, phaser, torpedo and reactor heat. The
// geometry is built once; every frame each gauge recolours its own mesh in place.

#include <array>
#include <cstddef>
#include <engine/core/commands.hpp>
#include <engine/core/system.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/transform.hpp>
#include <optional>
#include <vector>

namespace client::ecs::game::hud::shipstatus_display {

using Rgba = std::array<float, 4>;

// Marker of the gauge group, the parent of every gauge.
struct HudShipStatus {};
// A gauge made of `segments` runs of `vertices_per_segment` consecutive vertices.
struct SegmentedRing {
    std::size_t segments = 0;
    std::size_t vertices_per_segment = 0;
};
// The reactor heat gauge: the first `disc_vertices` vertices are the disc, then three thin circles.
struct HeatRing {
    std::size_t disc_vertices = 0;
};
struct ShieldRing {};
struct HullRing {};
struct PhaserHeatArc {};
struct TorpedoHeatArc {};
struct EnergyArc {};
struct SpeedBar {};

inline constexpr Rgba EMPTY_COLOR{0.08f, 0.08f, 0.08f, 1.0f};
inline constexpr Rgba SHIELD_COLOR{0.0f, 1.5f, 2.0f, 1.0f};
inline constexpr Rgba HULL_FULL_COLOR{0.0f, 1.0f, 2.0f, 1.0f};
inline constexpr Rgba HEAT_COLOR{8.0f, 2.5f, 0.3f, 1.0f};
inline constexpr Rgba ENERGY_COLOR{0.3f, 2.0f, 4.0f, 1.0f};
inline constexpr Rgba SPEED_COLOR{0.3f, 2.0f, 6.0f, 1.0f};

// Segments lit for a percent: ceil(min(p / 100, 1) x n), in f32.
std::size_t lit_segments(std::uint8_t percent, std::size_t segments);
// Colour of hull segment `index` of `segments` at a percent (the four-stop gradient times sqrt(fill)).
Rgba hull_segment_color(std::uint8_t percent, std::size_t segments, std::size_t index);
// Reactor heat colours: the disc and the inner (A) and outer (B) edges of the thin circles.
struct ReactorColors {
    Rgba disc, inner, outer;
};
ReactorColors reactor_colors(std::uint8_t percent);
// Bar index of the requested-speed marker, or none: q = speed / max.
std::optional<std::size_t> speed_marker(float requested, std::uint16_t max_velocity, std::size_t segments);

// The gauge meshes as built (exposed for tests of their geometry).
engine::Mesh segmented_ring_mesh(std::size_t n, const Rgba& color, float r0, float r1, float gap);
engine::Mesh segmented_arc_mesh(bool mirrored, float r0, float r1);
// The reactor heat mesh; `disc_vertices` receives the vertex count of its leading disc band.
engine::Mesh heat_ring_mesh(std::size_t* disc_vertices = nullptr);
engine::Mesh speed_bar_mesh();
// The group's transform for a window height (scale 0.03 h, centre 0.1025 h above the bottom edge).
engine::Transform group_transform(float window_height);

// Spawns the gauge group with its seven gauges under no parent.
void spawn_ship_status(engine::World& world, engine::Commands commands, float window_height);

void on_resize_ring(engine::SystemContext& cx);
void update_shield(engine::SystemContext& cx);
void update_hull(engine::SystemContext& cx);
void update_reactor_heat(engine::SystemContext& cx);
void update_phaser_heat(engine::SystemContext& cx);
void update_torpedo_heat(engine::SystemContext& cx);
void update_speed(engine::SystemContext& cx);
void update_energy(engine::SystemContext& cx);

}  // namespace client::ecs::game::hud::shipstatus_display
