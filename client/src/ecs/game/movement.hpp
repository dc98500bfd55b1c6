#pragma once
// The movement view: drawn transforms from the model's positions and headings, the zoom camera
// on the own ship, and the looping engine sound whose loudness follows the own ship's speed.

#include <engine/core/app.hpp>
#include <engine/core/math.hpp>

namespace client::ecs::game::movement {

// Marker of the one looping engine-sound entity.
struct EngineSound {};

// Rotation of a heading (degrees, 0 = +y, clockwise) as drawn: about z by -heading; identity for
// a heading that is not finite.
engine::Quat heading_rotation(float heading_degrees);

// Translation x, y and rotation of every positioned entity; upright children with DisableRotation.
void update_transform(engine::SystemContext& cx);
// Spawns, updates or despawns the engine sound from the own ship's speed percentage.
void update_engine_sound(engine::SystemContext& cx);
// The zoom camera over the own ship.
void update_zoom_camera_position(engine::SystemContext& cx);
// On leaving Game: the engine sound stops.
void despawn_engine_sound(engine::SystemContext& cx);

void ClientMovementPlugin(engine::App& app);

}  // namespace client::ecs::game::movement
