#pragma once
// Phaser shots on screen: a line in the firing faction's colour from the firing ship to the point
// hit, following the ship while the shot lasts, with a shot sound.

#include <engine/core/app.hpp>
#include <engine/render/transform.hpp>
#include <model/moving.hpp>

namespace client::ecs::game::phaser {

// The transform that lays a mesh running from (0, 0) to (0, length_unit) from `from` to `to`
// at depth z: rotated to the heading, scaled along y by |to - from| / length_unit. A zero-length
// line keeps the identity rotation.
engine::Transform line_transform(model::moving::Position from, engine::Vec2 to, float z, float length_unit);

void update_phaser_state(engine::SystemContext& cx);

void PhaserPlugin(engine::App& app);

}  // namespace client::ecs::game::phaser
