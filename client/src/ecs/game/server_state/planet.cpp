// Planets by network id; they carry no lifetime and go with the game view.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <model/model.hpp>
#include <model/universe.hpp>
#include <unordered_map>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;

void handle_server_state_planets(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().planets;
    if (cache.empty()) return;
    std::unordered_map<std::uint32_t, engine::Entity> known;
    known.reserve(cache.size());
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<model::universe::Planet>{}))
        known.emplace(id.value, e);
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* p = std::get_if<sp::Planet>(&packet);
        if (p == nullptr) {
            engine::log::warn("Strangely, server_state.planets cache contained a wrong packet");
            continue;
        }
        model::universe::Planet planet{p->name, p->flags};
        if (auto it = known.find(p->id); it != known.end()) {
            commands.entity(it->second).insert(std::move(planet), p->faction, p->position, model::Armies{p->armies});
            continue;
        }
        engine::log::info("Spawn new entity for planet {}", p->name);
        commands.spawn(engine::Name{"Planet " + p->name}, std::move(planet), p->faction, p->position,
                       model::Armies{p->armies}, model::NetworkEntityId{p->id}, components::GameElement{});
    }
}

}  // namespace client::ecs::game::server_state
