#pragma once
// The two loading states: fonts and theme, then images, sheet layouts and sounds behind a
// "Loading..." screen, then the first interactive screen.

#include <engine/assets/asset_server.hpp>
#include <engine/core/app.hpp>
#include <vector>

namespace client::ecs::assets {

// Marker of the loading screen's root.
struct LoadingUi {};

// Resource: the handles of every file of the four collections, requested as the client starts,
// so that reading and decoding overlap the window's start-up and the first pass.
// Each loading state still waits for its own collections only; its requests find these loads.
struct PreloadedAssets {
    std::vector<engine::UntypedHandle> handles;
};

// Registers the loaders of fonts, images, sounds and the theme and requests every file of every
// collection: the first loading state's (fonts, theme) first, then the rest biggest first (as the
// asset source sizes them; unsized ones last, in collection and field order); keeps the handles as
// PreloadedAssets. Needs the AssetServer (an internal check).
void preload_collections(engine::App& app);

// Leaving LoadingPass1: sets the window's clear colour to the theme's background and inserts the
// Theme resource; stops the client with "Failed to get default theme" when the asset is missing.
void init_theme_resource(engine::SystemContext& cx);

// Entering LoadingPass2: builds AssetHandles and spawns the "Loading..." screen.
void spawn_ui(engine::SystemContext& cx);

// Leaving LoadingPass2: despawns the loading screen.
void despawn_ui(engine::SystemContext& cx);

void AssetLoadPlugin(engine::App& app);

}  // namespace client::ecs::assets
