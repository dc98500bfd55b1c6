// Planets by network id; they carry no lifetime and go with the game view.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <model/model.hpp>
#include <model/universe.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;

void handle_server_state_planets(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().planets;
    if (cache.empty()) return;
    auto& world = cx.world();
    auto& known = cx.local<IdIndex>();
    known.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<model::universe::Planet>{}))
        known.add(id.value, e);
    known.sort();
    if (const auto n = known.count_missing(cache); n > 0) {
        world.reserve<engine::Name, model::universe::Planet, model::faction::Faction, model::moving::Position,
                      model::Armies, model::NetworkEntityId, components::GameElement>(n);
    }
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* p = std::get_if<sp::Planet>(&packet);
        if (p == nullptr) {
            engine::log::warn("Strangely, server_state.planets cache contained a wrong packet");
            continue;
        }
        model::universe::Planet planet{p->name, p->flags};
        if (auto found = known.find(p->id)) {
            auto entity = commands.entity(*found);
            write_components(world, entity, std::move(planet), p->faction, p->position, model::Armies{p->armies});
            continue;
        }
        engine::log::info("Spawn new entity for planet {}", p->name);
        commands.spawn(engine::Name{"Planet " + p->name}, std::move(planet), p->faction, p->position,
                       model::Armies{p->armies}, model::NetworkEntityId{p->id}, components::GameElement{});
    }
}

}  // namespace client::ecs::game::server_state
