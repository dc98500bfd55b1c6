#pragma once
// Tractor and pressure beams on screen: a V of two lines opening from the holding ship toward the
// point it acts on, with a pulsing shade, kept only while the ship reports its beam active.

#include <array>
#include <engine/core/app.hpp>
#include <packets/spatial_force_kind.hpp>

namespace client::ecs::game::spatial_force {

// Triangle wave between 0 and 0.5 with period 2 in x: the fraction f of x, or 1 - f above 0.5.
float tri(float x);
// Vertex colours (far left, tip, far right) of the cone for a kind at elapsed seconds e.
std::array<std::array<float, 4>, 3> cone_colors(packets::SpatialForceKind kind, float elapsed);

void update_spatial_force_state(engine::SystemContext& cx);

void SpatialForcePlugin(engine::App& app);

}  // namespace client::ecs::game::spatial_force
