// Phaser shots by network id.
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

void handle_server_state_phaser(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().phasers;
    if (cache.empty()) return;
    auto& world = cx.world();
    auto& known = cx.local<IdIndex>();
    known.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<components::Phaser>{}))
        known.add(id.value, e);
    known.sort();
    if (const auto n = known.count_missing(cache); n > 0) {
        world.reserve<engine::Name, components::GameElement, model::RemainingLifetime, components::Phaser,
                      model::NetworkEntityId>(n);
    }
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* p = std::get_if<sp::Phaser>(&packet);
        if (p == nullptr) {
            engine::log::warn("Strangely, server_state.phasers cache contained a wrong packet");
            continue;
        }
        const components::Phaser phaser{{p->position.x, p->position.y}, p->owner_id};
        const model::RemainingLifetime lifetime{model::Duration::from_millis(p->lifetime)};
        if (auto found = known.find(p->id)) {
            auto entity = commands.entity(*found);
            write_components(world, entity, phaser, lifetime);
            continue;
        }
        if (p->lifetime < SHORTEST_NEW_LIFETIME_MS) {
            engine::log::debug("Ignoring new phaser with short lifetime {} to fix time glitches", p->lifetime);
            continue;
        }
        commands.spawn(engine::Name{"Phaser " + std::to_string(p->id)}, components::GameElement{}, lifetime, phaser,
                       model::NetworkEntityId{p->id});
    }
}

}  // namespace client::ecs::game::server_state
