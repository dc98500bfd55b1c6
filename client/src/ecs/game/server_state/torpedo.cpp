// Torpedoes and plasma shots by network id.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <model/model.hpp>
#include <model/torpedo.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::torpedo::Torpedo;
using model::torpedo::TorpedoStatus;

void handle_server_state_torpedos(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().torpedos;
    if (cache.empty()) return;
    auto& world = cx.world();
    auto& known = cx.local<IdIndex>();
    known.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<Torpedo>{}))
        known.add(id.value, e);
    known.sort();
    if (const auto n = known.count_missing(cache); n > 0) {
        world.reserve<engine::Name, components::GameElement, model::RemainingLifetime, model::faction::Faction,
                      model::torpedo::TorpedoOwnerNetworkEntityId, Position, Direction, Velocity, Torpedo,
                      model::NetworkEntityId>(n);
    }
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* t = std::get_if<sp::Torpedo>(&packet);
        if (t == nullptr) {
            engine::log::warn("Strangely, server_state.torpedos cache contained a wrong packet");
            continue;
        }
        const auto found = known.find(t->id);
        if (t->status != TorpedoStatus::Armed) {
            if (found) {
                auto entity = commands.entity(*found);
                write_components(world, entity, components::Destroyed{}, Torpedo{t->status});
            }
            continue;
        }
        if (found) {
            const auto* local = world.get<Position>(*found);
            const Position position =
                local != nullptr ? sync_server_position(*local, t->position, t->velocity) : t->position;
            auto entity = commands.entity(*found);
            write_components(world, entity, model::RemainingLifetime{model::Duration::from_millis(t->lifetime)},
                             position, Direction{t->direction}, Velocity{t->velocity}, Torpedo{TorpedoStatus::Armed});
            continue;
        }
        const char* kind = t->is_plasma ? "Plasma" : "Torpedo";
        if (t->lifetime < SHORTEST_NEW_LIFETIME_MS) {
            engine::log::warn("Ignoring new {} with short lifetime {} to fix time glitches", kind, t->lifetime);
            continue;
        }
        engine::log::debug("New {} arrived with lifetime {}", kind, t->lifetime);
        auto entity =
            commands.spawn(engine::Name{std::string(kind) + " " + std::to_string(t->id)}, components::GameElement{},
                           model::RemainingLifetime{model::Duration::from_millis(t->lifetime)}, t->faction,
                           model::torpedo::TorpedoOwnerNetworkEntityId{t->owner_ship_id}, Position{t->position},
                           Direction{t->direction}, Velocity{t->velocity}, Torpedo{TorpedoStatus::Armed},
                           model::NetworkEntityId{t->id});
        if (t->is_plasma) entity.insert(model::torpedo::Plasma{});
    }
}

}  // namespace client::ecs::game::server_state
