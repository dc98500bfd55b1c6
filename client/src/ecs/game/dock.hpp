#pragma once
// Docking: which starbase each docked ship sits on and in which slot, and the docking bay of
// every carrier, which the fixed-tick docking rule uses to place docked ships.

#include <engine/core/app.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <optional>

namespace client::ecs::game::dock {

// Largest distance from a starbase at which a ship docks to it.
inline constexpr float DOCKING_RANGE = 700.0f;

// The slot of a ship around a carrier: the quarter, clockwise from the carrier's heading, in
// which the ship's bearing lies; none when the bearing is not finite.
std::optional<model::ship::DockPosition> dock_slot(model::moving::Position ship, model::moving::Position carrier,
                                                   model::moving::Direction carrier_heading);

void sync_docks(engine::SystemContext& cx);

void DockPlugin(engine::App& app);

}  // namespace client::ecs::game::dock
