#pragma once
// Mouse and keyboard controls of the game view: clicks fire phasers and set courses, the wheel and
// the digit keys request speeds, letter keys send the ship commands and switch HUD panels. Every
// course or speed set by hand ends the lock autopilot.

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <engine/core/math.hpp>
#include <engine/core/world.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/transform.hpp>
#include <engine/window/window.hpp>
#include <optional>

namespace client::ecs::game::control {

// The speed the player last asked for with the wheel or a digit key.
struct RequestedSpeed {
    // The own ship the request was made for; none: no request stands.
    std::optional<engine::Entity> ship;
    // Speed units.
    float speed = 0.0f;
    // Wheel pixels not yet turned into a step; keeps its sign.
    float scroll_remainder = 0.0f;
    bool operator==(const RequestedSpeed&) const = default;
};

// Wheel pixels per speed step.
inline constexpr float PIXELS_PER_STEP = 40.0f;

// Heading in degrees from `from` to `to`: 0 toward +y, 90 toward +x, in [0, 360). NaN when the two
// points are equal (callers then keep their last heading).
float heading_degrees(engine::Vec2 from, engine::Vec2 to);

// The world point under a cursor (logical px) seen by a camera; none, with the warning
// "Viewport error {}", when the conversion fails.
std::optional<engine::Vec2> viewport_to_world(const engine::Camera& camera, const engine::GlobalTransform& transform,
                                              engine::Vec2 cursor);

// The world point under a cursor (logical px) on the single minimap picture, for a window of logical
// size `width` x `height`; none when the cursor is off the picture or there is not one picture with a
// custom size.
std::optional<engine::Vec2> minimap_cursor_to_world(engine::World& world, engine::Vec2 cursor, float width,
                                                    float height);

// True when the cursor lies inside a node with HudClickable whose own visibility is Visible.
bool cursor_over_hud(engine::World& world, const engine::Window& window);

// Speed steps of a wheel amount: lines make -sign(dy) x ceil(|dy|) steps; pixels make one step per
// 40 (the rest, with its sign, stays in `remainder`). Non-finite amounts make none; counts saturate.
int scroll_steps(engine::MouseScrollUnit unit, float dy, float& remainder);

// Update, in Game: left click fires phasers, right click sets a course (minimap first).
void handle_click(engine::SystemContext& cx);
// Update, in Game: the wheel raises and lowers the requested speed.
void handle_scroll_speed(engine::SystemContext& cx);
// Update, in Game: a request ends when the own ship is destroyed or docked, or a lock is set.
void forget_stale_request(engine::SystemContext& cx);
// Update, in Game: the key table.
void handle(engine::SystemContext& cx);

void ControlPlugin(engine::App& app);

}  // namespace client::ecs::game::control
