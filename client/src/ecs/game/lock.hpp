#pragma once
// The lock autopilot: L over the minimap locks the nearest planet within 1600 world units; the
// client then steers and slows the own ship toward it, sends Orbit on arrival and draws a dashed
// curve to it in the zoom view and on the minimap.

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <engine/core/math.hpp>
#include <engine/core/query.hpp>
#include <optional>

namespace client::ecs::game::lock {

// The planet the autopilot steers to; none while no lock is active.
struct LockTarget {
    std::optional<engine::Entity> entity;
    bool operator==(const LockTarget&) const = default;
};

// Sets the lock to none (counted as a change) when it holds an entity; true if it did.
bool clear_lock(engine::World& world);

// Gizmo group of the lock curve, drawn on the zoom and minimap cameras.
struct LockCurveGizmos {};

// What the autopilot last sent, kept from frame to frame and from one lock to the next.
struct LockMemory {
    float last_speed = 0.0f;
    float last_heading = 0.0f;
    // The target the last values were seeded for; a new target is seeded from the own ship.
    std::optional<engine::Entity> seeded_for;
};

// Radius around the pointed minimap point within which a planet can be locked.
inline constexpr float LOCK_RADIUS = 1600.0f;

// The nearest planet within 1600 world units of `point` (the first met on equal distances).
std::optional<engine::Entity> nearest_planet_within(engine::World& world, engine::Vec2 point);

// Start-up: the curve's gizmo group draws on layers 0 and 1.
void configure_lock_gizmos(engine::SystemContext& cx);
// Update, in Game: L toggles the lock (minimap cursor picks the planet).
void handle_lock_input(engine::SystemContext& cx);
// Update, in Game: speed and course toward the target, Orbit on arrival.
void update_lock(engine::SystemContext& cx);
// Update, in Game: the dashed curve from the ship to the target.
void draw_lock_curve(engine::SystemContext& cx);

void LockPlugin(engine::App& app);

}  // namespace client::ecs::game::lock
