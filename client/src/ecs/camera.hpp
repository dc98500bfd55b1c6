#pragma once
// The screen-overlay camera that draws every user-interface node (render layer 2).

#include <engine/core/system.hpp>

namespace client::ecs::camera {

// Marker of the UI camera.
struct UiCamera {};

// Start-up: spawns "UI Camera", order 2, layer 2, 4-sample multisampling, default clear colour; it is
// the default UI camera, so UI without a render layer stays on it whatever other cameras exist.
void spawn_ui_camera(engine::SystemContext& cx);

}  // namespace client::ecs::camera
