#pragma once
// The game view's cameras: the zoom view that follows the own ship (order 0, layer 0), the
// minimap rendered into an image shown in the top-right corner (order 1, layer 1), the HDR HUD
// camera with bloom (order 3, layer 3), and the nebula background. The screen overlay (order 2,
// layer 2) is the shell's UI camera.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/math.hpp>
#include <engine/render/camera.hpp>

namespace client::ecs::game {

// Render layers of the game view.
inline constexpr unsigned ZOOM_LAYER = 0;
inline constexpr unsigned MINIMAP_LAYER = 1;
inline constexpr unsigned OVERLAY_LAYER = 2;
inline constexpr unsigned HUD_LAYER = 3;

// Marker of the zoom camera.
struct ZoomCameraComponent {};
// Marker of the minimap camera.
struct MiniMapCameraComponent {};
// Marker of the minimap picture (the sprite on layer 2 showing the minimap image).
struct MiniMapComponent {};

}  // namespace client::ecs::game

namespace client::ecs::game::camera {

// World units across the zoom view.
inline constexpr float ZOOM_VIEW_WIDTH = 30000.0f;
// World units across the minimap (both axes).
inline constexpr float MINIMAP_WORLD_SIZE = 100000.0f;

// Minimap side in pixels: trunc(W * 20 / 100) of the physical window width.
std::uint32_t minimap_side(std::uint32_t physical_width);
// The zoom view's projection for a physical window size: 30000 wide, the window's aspect.
engine::OrthographicProjection zoom_projection(std::uint32_t physical_width, std::uint32_t physical_height);
// The minimap's fixed 100000 x 100000 projection.
engine::OrthographicProjection minimap_projection();
// Where the minimap picture's centre lies in overlay coordinates (origin at the window centre,
// y up), for a physical window size and scale factor.
engine::Vec2 minimap_picture_center(std::uint32_t physical_width, std::uint32_t physical_height, float scale_factor);

// On entering Game: the minimap image and the five view entities.
void spawn_game_camera(engine::SystemContext& cx);
// On leaving Game: every GameElement entity and both cameras, with their descendants.
void despawn_game_camera(engine::SystemContext& cx);
// True when window-resize messages arrived since it last ran (all are read).
bool window_resized(engine::SystemContext& cx);
// The zoom projection and viewport for the window's size.
void resize_zoom(engine::SystemContext& cx);
// The minimap image's size, its projection, and the picture's place and size.
void resize_minimap(engine::SystemContext& cx);

void GameCameraPlugin(engine::App& app);

}  // namespace client::ecs::game::camera
