#pragma once
// The screen-overlay camera that draws every user-interface node (render layer 2).

#include <engine/core/system.hpp>

namespace client::ecs::camera {

// Start-up: spawns the 2D "UI Camera": order 2, render layer 2, 4-sample multisampling, clearing
// with the world's clear colour when it is the first camera drawing into the window.
void spawn_ui_camera(engine::SystemContext& cx);

}  // namespace client::ecs::camera
