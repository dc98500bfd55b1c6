#pragma once
// The "Connecting..." screen shown while a sign-in or registration request is sent.

#include <engine/core/system.hpp>

namespace client::ecs::login::connect_ui {

// Root of the connecting screen.
struct ConnectUi {};

// Entering SignIn or Register: builds the screen.
void spawn_ui(engine::SystemContext& cx);
// Leaving SignIn or Register: despawns the single ConnectUi root (the focus is left alone).
void despawn_ui(engine::SystemContext& cx);

}  // namespace client::ecs::login::connect_ui
