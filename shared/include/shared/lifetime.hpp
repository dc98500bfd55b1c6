#pragma once
// The fixed-step tick counter and the end-of-frame despawn of entities whose lifetime ran out.

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"

namespace shared::lifetime {

// Creates TickCounter (0) and the empty ShipConfigurations if absent, adds
// "shared::lifetime::tick_counter" to the fixed step and "shared::lifetime::handle" to the last
// phase.
void LifetimePlugin(engine::App& app);

// TickCounter += 1.
void tick_counter(engine::SystemContext& cx);
// With d the frame's game-time delta: a RemainingLifetime of at least d loses d (an exactly spent
// one stays at zero for one more frame); a shorter one despawns its entity and its descendants.
void handle(engine::SystemContext& cx);

}  // namespace shared::lifetime

namespace shared {
using lifetime::LifetimePlugin;
}  // namespace shared
