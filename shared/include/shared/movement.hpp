#pragma once
// Movement rules run on every fixed step: free flight, orbit and docking slots.

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"

namespace shared::movement {

// Creates the empty ShipConfigurations if absent and adds, to the fixed step:
// "shared::movement::handle_undocked", "shared::movement::handle_orbit" and
// "shared::movement::handle_docks" (after handle_undocked).
void MovementPlugin(engine::App& app);

// Entities with Velocity, Position and Direction but neither Docked nor Orbit move along their
// heading by speed × 180 × dt.
void handle_undocked(engine::SystemContext& cx);
// Entities with Position, Direction, Velocity and Orbit (not planets) take one orbit step around
// their planet; when the planet is gone or no planet, Orbit is removed and the ship is left as is.
void handle_orbit(engine::SystemContext& cx);
// Docked entities listed in their undocked carrier's DockingBay are placed on their slot, 600 units
// from the carrier, facing 90 degrees counter-clockwise of the carrier-to-slot direction.
void handle_docks(engine::SystemContext& cx);

}  // namespace shared::movement

namespace shared {
using movement::MovementPlugin;
}  // namespace shared
