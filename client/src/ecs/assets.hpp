#pragma once
// The two loading states: fonts and theme, then images, sheet layouts and sounds behind a
// "Loading..." screen, then the first interactive screen.

#include <engine/core/app.hpp>

namespace client::ecs::assets {

// Marker of the loading screen's root.
struct LoadingUi {};

// Leaving LoadingPass1: sets the window's clear colour to the theme's background and inserts the
// Theme resource; stops the client with "Failed to get default theme" when the asset is missing.
void init_theme_resource(engine::SystemContext& cx);

// Entering LoadingPass2: builds AssetHandles and spawns the "Loading..." screen.
void spawn_ui(engine::SystemContext& cx);

// Leaving LoadingPass2: despawns the loading screen.
void despawn_ui(engine::SystemContext& cx);

void AssetLoadPlugin(engine::App& app);

}  // namespace client::ecs::assets
