// Tractor and pressure beams by network id; an unchanged beam is not marked changed.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <model/model.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;

void handle_server_state_spatial_force(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().spatial_force;
    if (cache.empty()) return;
    auto& world = cx.world();
    auto& known = cx.local<IdIndex>();
    known.clear();
    for (auto [e, id] :
         cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<components::SpatialForceBeam>{}))
        known.add(id.value, e);
    known.sort();
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* b = std::get_if<sp::SpatialForceBeam>(&packet);
        if (b == nullptr) {
            engine::log::warn("Strangely, server_state.spatial_force cache contained a wrong packet type");
            continue;
        }
        const components::SpatialForceBeam beam{{b->position.x, b->position.y}, b->owner_id, b->kind};
        const model::RemainingLifetime lifetime{model::Duration::from_millis(b->lifetime)};
        if (auto found = known.find(b->id)) {
            if (auto stored = world.get_mut<components::SpatialForceBeam>(*found)) stored.set_if_neq(beam);
            if (auto stored = world.get_mut<model::RemainingLifetime>(*found)) {
                stored.set_if_neq(lifetime);
            } else {
                commands.entity(*found).insert(lifetime);
            }
            continue;
        }
        if (b->lifetime < SHORTEST_NEW_LIFETIME_MS) {
            engine::log::debug("Ignoring new spatial force short lifetime {} to fix time glitches", b->lifetime);
            continue;
        }
        commands.spawn(engine::Name{"Spatial force beam " + std::to_string(b->id)}, components::GameElement{}, lifetime,
                       beam, model::NetworkEntityId{b->id});
    }
}

}  // namespace client::ecs::game::server_state
