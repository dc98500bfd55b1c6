#include "shared/lifetime.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/name.hpp"
#include "engine/core/query.hpp"
#include "engine/core/time.hpp"
#include "model/duration.hpp"
#include "model/model.hpp"
#include "model/resources.hpp"
#include "shared/tick_counter.hpp"

namespace shared::lifetime {

void LifetimePlugin(engine::App& app) {
    app.insert_resource(TickCounter{});
    if (!app.world().has_resource<model::resources::ShipConfigurations>()) {
        app.init_resource<model::resources::ShipConfigurations>();
    }
    app.add_system<tick_counter>(engine::Phase::FixedUpdate);
    app.add_system<handle>(engine::Phase::Last);
}

void tick_counter(engine::SystemContext& cx) {
    cx.resource_mut<TickCounter>()->value += 1;
}

void handle(engine::SystemContext& cx) {
    const model::Duration d = model::Duration::from_chrono(cx.resource<engine::Time<engine::Virtual>>().delta());
    engine::World& world = cx.world();
    auto commands = cx.commands();
    for (auto [entity, lifetime] : cx.query<engine::Entity, engine::Mut<model::RemainingLifetime>>()) {
        const model::Duration remaining = lifetime.read().value;
        if (remaining >= d) {
            if (!d.is_zero()) lifetime->value = remaining.minus(d);
            continue;
        }
        const engine::Name* name = world.get<engine::Name>(entity);
        engine::log::debug("removing entity ({}) and its children due to lifetime end",
                           name ? std::string(name->value) : std::string("unnamed"));
        commands.despawn(entity);
    }
}

}  // namespace shared::lifetime
