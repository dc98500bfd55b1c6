#include "ecs/game/lock.hpp"

#include <cmath>
#include <engine/core/system.hpp>
#include <engine/render/gizmos.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/input.hpp>
#include <engine/window/window.hpp>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <model/universe.hpp>
#include <packets/client_packets.hpp>

#include "assets/theme.hpp"
#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/view.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs::game::lock {

namespace cp = packets::client_packets;
using engine::Entity;
using engine::KeyCode;
using engine::Vec2;
using game_state::GameState;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;

namespace {

constexpr float kArrivalDistance = 900.0f;
constexpr float kArrivalSpeed = 2.0f;
constexpr float kMinAlignment = 0.5f;
constexpr float kFullSpeed = 9.0f;
constexpr float kFullSpeedDistance = 6000.0f;
constexpr float kRampStart = 200.0f;
constexpr float kRampLength = 5800.0f;
constexpr float kSpeedHysteresis = 0.5f;
constexpr float kCourseHysteresis = 1.0f;
constexpr float kDegToRad = 0.017453292f;
constexpr float kControlFraction = 0.45f;
constexpr int kCurveSteps = 40;
constexpr float kMinCurveDistance = 1.0f;

Vec2 xy(Position p) {
    return {p.x, p.y};
}

struct OwnShip {
    Position position;
    float direction;
    float velocity;
};

std::optional<OwnShip> own_ship(engine::SystemContext& cx) {
    auto single =
        cx.query<const Position, const Direction, const Velocity>(engine::With<components::OwnShipEntity>{}).single();
    if (!single) return std::nullopt;
    const auto& [p, d, v] = *single;
    return OwnShip{p, d.value, v.value};
}

enum class TargetLookup { Gone, NoPosition, Found };

// The target among the entities without OwnShipEntity.
TargetLookup find_target(engine::World& world, Entity target, Position& at) {
    if (!world.is_alive(target) || world.has<components::OwnShipEntity>(target)) return TargetLookup::Gone;
    const auto* p = world.get<Position>(target);
    if (p == nullptr) return TargetLookup::NoPosition;
    at = *p;
    return TargetLookup::Found;
}

bool any_modifier(const engine::ButtonInput<KeyCode>& keys) {
    return keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight, KeyCode::ControlLeft, KeyCode::ControlRight,
                             KeyCode::AltLeft, KeyCode::AltRight});
}

// The autopilot's speed for a heading error with cosine m at distance d.
float autopilot_speed(float m, float d) {
    if (m < kMinAlignment) return 0.0f;
    if (d >= kFullSpeedDistance) return kFullSpeed * m;
    float f = (d - kRampStart) / kRampLength;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return kFullSpeed * m * f;
}

Vec2 bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

}  // namespace

bool clear_lock(engine::World& world) {
    auto target = world.get_resource_mut<LockTarget>();
    if (!target || !target.read().entity) return false;
    target->entity.reset();
    return true;
}

std::optional<Entity> nearest_planet_within(engine::World& world, Vec2 point) {
    std::optional<Entity> best;
    float best_distance = 0.0f;
    for (auto [e, p] : world.query<Entity, const Position>(engine::With<model::universe::Planet>{})) {
        const float d = (xy(p) - point).length();
        if (!(d <= LOCK_RADIUS)) continue;
        if (!best || d < best_distance) {
            best = e;
            best_distance = d;
        }
    }
    return best;
}

void configure_lock_gizmos(engine::SystemContext& cx) {
    auto store = cx.get_resource_mut<engine::GizmoStore>();
    if (!store) return;
    store->config<LockCurveGizmos>().render_layers = engine::RenderLayers::from_layers({ZOOM_LAYER, MINIMAP_LAYER});
}

void handle_lock_input(engine::SystemContext& cx) {
    const auto& keys = cx.resource<engine::ButtonInput<KeyCode>>();
    if (any_modifier(keys)) return;
    if (!keys.just_pressed(KeyCode::KeyL)) return;
    if (cx.has_resource<resources::FocusElement>()) return;
    if (clear_lock(cx.world())) return;
    auto window = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    if (!window) return;
    const engine::Window& w = std::get<0>(*window);
    const auto cursor = w.cursor_position();
    if (!cursor) return;
    const auto point = control::minimap_cursor_to_world(cx.world(), *cursor, w.width(), w.height());
    if (!point) return;
    if (const auto planet = nearest_planet_within(cx.world(), *point)) {
        cx.resource_mut<LockTarget>()->entity = *planet;
    }
}

void update_lock(engine::SystemContext& cx) {
    auto& memory = cx.local<LockMemory>();
    const auto target = cx.resource<LockTarget>().entity;
    if (!target) {
        memory.seeded_for.reset();
        return;
    }
    const auto ship = own_ship(cx);
    if (!ship) return;
    Position at;
    switch (find_target(cx.world(), *target, at)) {
        case TargetLookup::Gone:
            clear_lock(cx.world());
            memory.seeded_for.reset();
            return;
        case TargetLookup::NoPosition:
            return;
        case TargetLookup::Found:
            break;
    }
    // A new target starts from what the ship does now, not from what an earlier lock sent.
    if (memory.seeded_for != target) {
        memory.seeded_for = target;
        if (std::isfinite(ship->velocity)) memory.last_speed = ship->velocity;
        if (std::isfinite(ship->direction)) memory.last_heading = ship->direction;
    }
    const float h = control::heading_degrees(xy(ship->position), xy(at));
    const float d = (xy(at) - xy(ship->position)).length();

    if (d < kArrivalDistance && ship->velocity <= kArrivalSpeed) {
        cx.write(cp::ClientPackets{cp::Orbit{}});
        clear_lock(cx.world());
        memory.seeded_for.reset();
        memory.last_speed = 0.0f;
        if (std::isfinite(h)) memory.last_heading = h;
        return;
    }

    float e = std::fmod(h - ship->direction + 360.0f, 360.0f);
    if (e > 180.0f) e -= 360.0f;
    const float m = std::cos(e * kDegToRad);
    const float s = autopilot_speed(m, d);
    if (std::fabs(s - memory.last_speed) > kSpeedHysteresis) {
        cx.write(cp::ClientPackets{cp::SetSpeed{s}});
        memory.last_speed = s;
    }
    // The course goes out at speed 0 too, so a ship braking far off its bearing turns toward the target.
    if (!std::isfinite(h)) return;
    float c = std::fmod(h - memory.last_heading + 360.0f, 360.0f);
    if (c > 180.0f) c = 360.0f - c;
    if (c > kCourseHysteresis) {
        cx.write(cp::ClientPackets{cp::SetDirection{h}});
        memory.last_heading = h;
    }
}

void draw_lock_curve(engine::SystemContext& cx) {
    const auto target = cx.resource<LockTarget>().entity;
    if (!target) return;
    auto ship = cx.query<const Position, const Direction, const model::faction::Faction>(
                      engine::With<components::OwnShipEntity>{})
                    .single();
    if (!ship) return;
    Position at;
    if (find_target(cx.world(), *target, at) != TargetLookup::Found) return;
    const auto& [position, direction, faction] = *ship;
    const Vec2 p0 = xy(position);
    const Vec2 p3 = xy(at);
    const float d = (p3 - p0).length();
    if (!(d >= kMinCurveDistance)) return;
    const float k = kControlFraction * d;
    const float a = direction.value * kDegToRad;
    const Vec2 p1 = p0 + Vec2{std::sin(a), std::cos(a)} * k;
    Vec2 u = (p3 - p0) / d;
    if (!std::isfinite(u.x) || !std::isfinite(u.y)) u = Vec2{};
    const Vec2 p2 = p3 - u * k;
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    auto store = cx.get_resource_mut<engine::GizmoStore>();
    if (theme == nullptr || !store) return;
    const engine::Color color = view::faction_color(*theme, faction);
    engine::Gizmos<LockCurveGizmos> gizmos(*store);
    for (int i = 2; i <= kCurveSteps; i += 2) {
        const float t0 = static_cast<float>(i - 1) / static_cast<float>(kCurveSteps);
        const float t1 = static_cast<float>(i) / static_cast<float>(kCurveSteps);
        gizmos.line_2d(bezier(p0, p1, p2, p3, t0), bezier(p0, p1, p2, p3, t1), color);
    }
}

void LockPlugin(engine::App& app) {
    app.init_resource<engine::GizmoStore>();
    app.insert_resource(LockTarget{});
    app.add_system<configure_lock_gizmos>(engine::Phase::Startup);
    app.add_systems<handle_lock_input, update_lock, draw_lock_curve>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::lock
