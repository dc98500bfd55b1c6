#include "shared/movement.hpp"

#include <cmath>
#include <optional>

#include "calc/angle.hpp"
#include "calc/position.hpp"
#include "engine/core/query.hpp"
#include "engine/core/time.hpp"
#include "model/duration.hpp"
#include "model/moving.hpp"
#include "model/resources.hpp"
#include "model/ship.hpp"
#include "model/universe.hpp"

namespace shared::movement {

using calc::angle::DEG_TO_RAD;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::Orbit;
using model::universe::Planet;

namespace {

constexpr float DOCKING_DISTANCE = 600.0f;

// The current fixed step, exactly as whole seconds and nanoseconds.
model::Duration fixed_step(engine::SystemContext& cx) {
    return model::Duration::from_chrono(cx.resource<engine::Time<engine::Fixed>>().delta());
}

}  // namespace

void MovementPlugin(engine::App& app) {
    if (!app.world().has_resource<model::resources::ShipConfigurations>()) {
        app.init_resource<model::resources::ShipConfigurations>();
    }
    app.add_system<handle_undocked>(engine::Phase::FixedUpdate);
    app.add_system<handle_orbit>(engine::Phase::FixedUpdate);
    app.add_system<handle_docks>(engine::Phase::FixedUpdate).after(handle_undocked);
}

void handle_undocked(engine::SystemContext& cx) {
    const float dt = fixed_step(cx).as_secs_f32();
    for (auto [position, direction, velocity] : cx.query<engine::Mut<Position>, const Direction, const Velocity>(
             engine::Without<Docked>{}, engine::Without<Orbit>{})) {
        const float a = direction.value * DEG_TO_RAD;
        const float distance = velocity.value * calc::position::DISTANCE_PER_SPEED_UNIT;
        Position& p = position.get();
        p.x += std::sin(a) * distance * dt;
        p.y += std::cos(a) * distance * dt;
    }
}

void handle_orbit(engine::SystemContext& cx) {
    const model::Duration step = fixed_step(cx);
    engine::World& world = cx.world();
    auto commands = cx.commands();
    for (auto [entity, position, direction, velocity, orbit] :
         cx.query<engine::Entity, engine::Mut<Position>, engine::Mut<Direction>, engine::Mut<Velocity>, const Orbit>(
             engine::Without<Planet>{})) {
        const Position* planet = world.has<Planet>(orbit.value) ? world.get<Position>(orbit.value) : nullptr;
        if (planet == nullptr) {
            commands.entity(entity).remove<Orbit>();
            continue;
        }
        const Position centre = *planet;
        calc::position::update_orbit_position(position.get(), direction.get(), velocity.get(), centre, step);
    }
}

void handle_docks(engine::SystemContext& cx) {
    engine::World& world = cx.world();
    for (auto [entity, position, direction, docked] :
         cx.query<engine::Entity, engine::Mut<Position>, engine::Mut<Direction>, const Docked>()) {
        // 1: the carrier must exist with Position, Direction and DockingBay, and not be docked.
        const engine::Entity carrier = docked.carrier;
        const Position* carrier_position = world.get<Position>(carrier);
        const Direction* carrier_direction = world.get<Direction>(carrier);
        const DockingBay* bay = world.get<DockingBay>(carrier);
        if (!carrier_position || !carrier_direction || !bay || world.has<Docked>(carrier)) continue;
        // 2-3: the slot of this ship's first entry in the bay.
        const std::optional<model::ship::DockPosition> slot = bay->slot_of(entity);
        if (!slot) continue;
        const float slot_angle = model::ship::dock_angle_degrees(*slot);
        // 4-6: place on the slot and face 90 degrees counter-clockwise of carrier-to-slot.
        const float a = calc::angle::norm((carrier_direction->value + slot_angle) * DEG_TO_RAD);
        const Position p{carrier_position->x + DOCKING_DISTANCE * std::sin(a),
                         carrier_position->y + DOCKING_DISTANCE * std::cos(a)};
        const float heading = calc::angle::heading_degrees(calc::angle::norm(a - calc::angle::QUARTER_TURN));
        position.get() = p;
        direction.get() = Direction{heading};
    }
}

}  // namespace shared::movement
