#include "ecs/game/control.hpp"

#include <cmath>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/system.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/input.hpp>
#include <limits>
#include <model/moving.hpp>
#include <model/shipstatus.hpp>
#include <packets/client_packets.hpp>
#include <variant>

#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/lock.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs::game::control {

namespace cp = packets::client_packets;
using engine::Entity;
using engine::KeyCode;
using engine::Vec2;
using game_state::GameState;
using model::moving::Position;

namespace {

std::optional<engine::Window> single_primary_window(engine::SystemContext& cx) {
    auto single = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    if (!single) return std::nullopt;
    return std::get<0>(*single);
}

struct ZoomCamera {
    engine::Camera camera;
    engine::GlobalTransform transform;
};

std::optional<ZoomCamera> single_zoom_camera(engine::SystemContext& cx) {
    auto single =
        cx.query<const engine::Camera, const engine::GlobalTransform>(engine::With<ZoomCameraComponent>{}).single();
    if (!single) return std::nullopt;
    return ZoomCamera{std::get<0>(*single), std::get<1>(*single)};
}

Vec2 xy(const engine::Transform& t) {
    return {t.translation.x, t.translation.y};
}

// An integer count from an f32, or 0 when it is not finite; saturated to the int range.
int saturate(float v) {
    if (!std::isfinite(v)) return 0;
    constexpr float kMax = 2147483520.0f;  // the largest f32 below 2^31
    if (v >= kMax) return std::numeric_limits<int>::max();
    if (v <= -kMax) return std::numeric_limits<int>::min() + 1;
    return static_cast<int>(v);
}

// Writes SetDirection toward `target` unless the heading is undefined (target on the ship).
void send_course(engine::SystemContext& cx, Vec2 from, Vec2 target) {
    const float h = heading_degrees(from, target);
    if (!std::isfinite(h)) return;
    cx.write(cp::ClientPackets{cp::SetDirection{h}});
}

bool is_modifier(KeyCode k) {
    switch (k) {
        case KeyCode::ShiftLeft:
        case KeyCode::ShiftRight:
        case KeyCode::ControlLeft:
        case KeyCode::ControlRight:
        case KeyCode::AltLeft:
        case KeyCode::AltRight:
            return true;
        default:
            return false;
    }
}

// Speed of a digit key with the modifiers of the frame; none when the combination does nothing.
std::optional<float> digit_speed(KeyCode key, bool shift, bool control, bool alt) {
    if (control || alt) return std::nullopt;
    int digit = -1;
    if (key == KeyCode::Digit0) digit = 0;
    if (key >= KeyCode::Digit1 && key <= KeyCode::Digit9)
        digit = static_cast<int>(key) - static_cast<int>(KeyCode::Digit1) + 1;
    if (digit < 0) return std::nullopt;
    if (!shift) return static_cast<float>(digit);
    if (digit >= 1 && digit <= 3) return static_cast<float>(digit + 9);
    return std::nullopt;
}

}  // namespace

float heading_degrees(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const float a = std::acos(d.y / d.length());
    const float s = std::signbit(d.x) ? -1.0f : 1.0f;
    return std::fmod(s * a * 57.29578f + 360.0f, 360.0f);
}

std::optional<Vec2> viewport_to_world(const engine::Camera& camera, const engine::GlobalTransform& transform,
                                      Vec2 cursor) {
    if (camera.viewport) {
        cursor = cursor - Vec2{static_cast<float>(camera.viewport->x), static_cast<float>(camera.viewport->y)};
    }
    const engine::ViewportToWorld converted = camera.viewport_to_world_2d(transform, cursor);
    if (const auto* error = std::get_if<engine::ViewportConversionError>(&converted)) {
        engine::log::warn("Viewport error {}", engine::to_string(*error));
        return std::nullopt;
    }
    return std::get<Vec2>(converted);
}

std::optional<Vec2> minimap_cursor_to_world(engine::World& world, Vec2 cursor, float width, float height) {
    auto single = world.query<const engine::Transform, const engine::Sprite>(engine::With<MiniMapComponent>{}).single();
    if (!single) return std::nullopt;
    const auto& [transform, sprite] = *single;
    if (!sprite.custom_size) return std::nullopt;
    const float sx = sprite.custom_size->x;
    const float sy = sprite.custom_size->y;
    const float cx = width / 2.0f + transform.translation.x;
    const float cy = height / 2.0f - transform.translation.y;
    const bool inside = cx - sx / 2.0f <= cursor.x && cursor.x <= cx + sx / 2.0f && cy - sy / 2.0f <= cursor.y &&
                        cursor.y <= cy + sy / 2.0f;
    if (!inside) return std::nullopt;
    return Vec2{(cursor.x - cx) * 100000.0f / sx, (cursor.y - cy) * -100000.0f / sx};
}

bool cursor_over_hud(engine::World& world, const engine::Window& window) {
    const auto logical = window.cursor_position();
    if (!logical) return false;
    const Vec2 p = *logical * window.scale_factor();
    for (auto [visibility, node] : world.query<const engine::Visibility, const engine::ui::ComputedNode>(
             engine::With<components::HudClickable>{})) {
        if (visibility != engine::Visibility::Visible) continue;
        const Vec2 lo = node.position;
        const Vec2 hi = node.position + node.size;
        if (lo.x <= p.x && p.x <= hi.x && lo.y <= p.y && p.y <= hi.y) return true;
    }
    return false;
}

int scroll_steps(engine::MouseScrollUnit unit, float dy, float& remainder) {
    if (unit == engine::MouseScrollUnit::Pixel) {
        const float r = remainder - dy;
        if (!std::isfinite(r)) return 0;
        const float q = std::trunc(r / PIXELS_PER_STEP);
        remainder = r - q * PIXELS_PER_STEP;
        return saturate(q);
    }
    if (std::isnan(dy)) return 0;
    const int n = saturate(std::ceil(std::fabs(dy)));
    return dy > 0.0f ? -n : n;
}

void handle_click(engine::SystemContext& cx) {
    const auto window = single_primary_window(cx);
    if (!window) {
        engine::log::warn("No window available for click handler");
        return;
    }
    auto ship = cx.query<Entity, const engine::Transform>(engine::With<components::OwnShipEntity>{}).single();
    if (!ship) return;
    const auto cursor = window->cursor_position();
    if (!cursor) return;
    const auto zoom = single_zoom_camera(cx);
    if (!zoom) {
        engine::log::warn("No camera available in game state for click handler");
        return;
    }
    if (cursor_over_hud(cx.world(), *window)) return;
    const auto& buttons = cx.resource<engine::ButtonInput<engine::MouseButton>>();
    if (buttons.just_pressed(engine::MouseButton::Left)) {
        engine::log::debug("Clicked on {} at {},{}", buttons.get_pressed().size(), cursor->x, cursor->y);
        const auto w = viewport_to_world(zoom->camera, zoom->transform, *cursor);
        if (!w) return;
        engine::log::debug("Request phaser shot to {},{}", w->x, w->y);
        cx.write(cp::ClientPackets{cp::FirePhaser{Position{w->x, w->y}}});
    } else if (buttons.just_pressed(engine::MouseButton::Right)) {
        const auto m = minimap_cursor_to_world(cx.world(), *cursor, window->width(), window->height());
        const auto z = viewport_to_world(zoom->camera, zoom->transform, *cursor);
        const auto target = m ? m : z;
        if (!target) return;
        lock::clear_lock(cx.world());
        send_course(cx, xy(std::get<1>(*ship)), *target);
    }
}

void handle_scroll_speed(engine::SystemContext& cx) {
    const auto* wheel = cx.get_resource<engine::AccumulatedMouseScroll>();
    if (wheel == nullptr || wheel->delta.y == 0.0f) return;
    if (cx.has_resource<resources::FocusElement>()) return;
    if (const auto window = single_primary_window(cx); window && cursor_over_hud(cx.world(), *window)) return;
    auto ship = cx.query<Entity, const model::moving::Velocity, const components::MaxVelocity>(
                      engine::With<components::OwnShipEntity>{})
                    .single();
    if (!ship) return;
    const auto& [own, velocity, max_velocity] = *ship;
    auto requested = cx.resource_mut<RequestedSpeed>();
    const int n = scroll_steps(wheel->unit, wheel->delta.y, requested->scroll_remainder);
    if (n == 0) return;
    const float cap = static_cast<float>(max_velocity.value);
    if (!std::isfinite(velocity.value)) return;
    const float v = std::round(velocity.value);
    const auto limit = [cap](float s) { return s < 0.0f ? 0.0f : (s > cap ? cap : s); };
    const bool locked = cx.resource<lock::LockTarget>().entity.has_value();
    float speed = 0.0f;
    if (requested->ship == own && !locked) {
        const float before = requested->speed;
        const float base = n > 0 ? before : std::min(before, v);
        speed = limit(base + static_cast<float>(n));
        requested->ship = own;
        requested->speed = speed;
        if (speed == before) return;
    } else {
        speed = limit(v + static_cast<float>(n));
        requested->ship = own;
        requested->speed = speed;
    }
    lock::clear_lock(cx.world());
    cx.write(cp::ClientPackets{cp::SetSpeed{speed}});
}

void forget_stale_request(engine::SystemContext& cx) {
    bool stale = cx.resource<lock::LockTarget>().entity.has_value();
    if (!stale) {
        auto ship =
            cx.query<const model::shipstatus::ShipStatusSet>(engine::With<components::OwnShipEntity>{}).single();
        if (ship) {
            const auto bits = std::get<0>(*ship).bits;
            stale =
                (bits & (model::shipstatus::ShipStatusSet::DESTROYED | model::shipstatus::ShipStatusSet::DOCKED)) != 0;
        }
    }
    if (stale) cx.resource_mut<RequestedSpeed>()->ship.reset();
}

void handle(engine::SystemContext& cx) {
    if (cx.has_resource<resources::FocusElement>()) return;
    auto ship = cx.query<Entity, const engine::Transform>(engine::With<components::OwnShipEntity>{},
                                                          engine::With<model::shipstatus::ShipStatusSet>{})
                    .single();
    if (!ship) return;
    const auto window = single_primary_window(cx);
    const auto zoom = single_zoom_camera(cx);
    if (!window || !zoom) {
        engine::log::warn("Zoom camera missing despite game state");
        return;
    }
    float cap = std::numeric_limits<float>::max();
    std::optional<Entity> request_ship;
    if (auto capped =
            cx.query<Entity, const components::MaxVelocity>(engine::With<components::OwnShipEntity>{}).single()) {
        cap = static_cast<float>(std::get<1>(*capped).value);
        request_ship = std::get<0>(*capped);
    }
    const auto& keys = cx.resource<engine::ButtonInput<KeyCode>>();
    const bool shift = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
    const bool control = keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight});
    const bool alt = keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight});
    const bool none = !shift && !control && !alt;
    const bool shift_only = shift && !control && !alt;
    const Vec2 own = xy(std::get<1>(*ship));
    // The world point under the cursor, for the keys that aim; none skips only that key.
    const auto cursor_world = [&]() -> std::optional<Vec2> {
        const auto cursor = window->cursor_position();
        if (!cursor) return std::nullopt;
        return viewport_to_world(zoom->camera, zoom->transform, *cursor);
    };
    const auto send = [&](cp::ClientPackets packet) { cx.write(std::move(packet)); };

    for (const KeyCode key : std::vector<KeyCode>(keys.get_just_pressed())) {
        if (is_modifier(key)) continue;
        if (const auto s = digit_speed(key, shift, control, alt)) {
            lock::clear_lock(cx.world());
            const float speed = std::min(*s, cap);
            auto requested = cx.resource_mut<RequestedSpeed>();
            requested->ship = request_ship;
            requested->speed = speed;
            send(cp::SetSpeed{speed});
            continue;
        }
        switch (key) {
            case KeyCode::KeyB:
                if (none) send(cp::CommandB{});
                break;
            case KeyCode::KeyC:
                if (none) send(cp::Cloak{});
                break;
            case KeyCode::KeyD:
                if (none) send(cp::CommandD{});
                if (shift) send(cp::CommandShiftD{});
                break;
            case KeyCode::KeyF:
                if (none) {
                    if (const auto w = cursor_world()) {
                        const float h = heading_degrees(own, *w);
                        if (std::isfinite(h)) send(cp::FireTorpedo{h});
                    }
                } else if (shift_only) {
                    if (const auto w = cursor_world()) send(cp::FireAtPosition{Position{w->x, w->y}});
                }
                break;
            case KeyCode::KeyO:
                if (none) send(cp::Orbit{});
                break;
            case KeyCode::KeyP:
                if (none) {
                    if (const auto w = cursor_world()) {
                        engine::log::debug("Request pressure beam on position {},{}", w->x, w->y);
                        send(cp::SpatialForce{Position{w->x, w->y}, packets::SpatialForceKind::Pressure});
                    }
                }
                break;
            case KeyCode::KeyR:
                if (none) {
                    send(cp::Repair{});
                } else if (shift_only) {
                    auto visible = cx.resource_mut<resources::VisibleHudElements>();
                    visible->refit = !visible->refit;
                }
                break;
            case KeyCode::KeyS:
                if (none) send(cp::Shields{});
                break;
            case KeyCode::KeyT:
                if (none) {
                    if (const auto w = cursor_world()) {
                        engine::log::debug("Request tractor beam on position {},{}", w->x, w->y);
                        send(cp::SpatialForce{Position{w->x, w->y}, packets::SpatialForceKind::Tractor});
                    }
                }
                break;
            case KeyCode::Space:
                if (none) send(cp::Detonate{});
                break;
            case KeyCode::Tab:
                if (none) {
                    auto visible = cx.resource_mut<resources::VisibleHudElements>();
                    visible->teamlist = !visible->teamlist;
                    visible->messages = !visible->messages;
                }
                break;
            case KeyCode::ArrowDown:
                if (none) send(cp::CommandArrowDown{});
                break;
            case KeyCode::ArrowUp:
                if (none) send(cp::CommandArrowUp{});
                break;
            default:
                break;
        }
    }
}

void ControlPlugin(engine::App& app) {
    app.add_systems<handle_click, handle_scroll_speed, forget_stale_request, handle>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
    app.insert_resource(RequestedSpeed{});
}

}  // namespace client::ecs::game::control
