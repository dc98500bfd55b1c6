// Users: one entity per Player message id; the one the server names as the receiver is the own user.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <model/combat.hpp>
#include <model/model.hpp>
#include <model/user.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;

namespace {

// The debug form of a user name: Username("ann").
std::string debug_name(const std::string& name) {
    return "Username(\"" + name + "\")";
}

}  // namespace

void handle_server_state_users(engine::SystemContext& cx) {
    const auto& cache = cx.resource<resources::ServerState>().players;
    if (cache.empty()) return;
    auto& known = cx.local<IdIndex>();
    known.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<model::user::Username>{}))
        known.add(id.value, e);
    known.sort();
    auto& world = cx.world();
    const bool own_known = cx.resource<resources::OwnId>().id.has_value();
    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        const auto* player = std::get_if<sp::Player>(&packet);
        if (player == nullptr) {
            engine::log::warn("Strangely, server_state.players cache contained a wrong packet");
            continue;
        }
        const auto& info = player->user_info;
        const bool own = info.id == player->receiver_id;
        auto components = std::make_tuple(
            model::user::Username{info.name}, info.faction, model::combat::TotalKillCount{player->kills_total},
            model::combat::TotalLossCount{player->loss_total}, model::RemainingLifetime{USER_LIFETIME});
        if (auto found = known.find(info.id)) {
            auto entity = commands.entity(*found);
            std::apply([&](auto&&... c) { write_components(world, entity, std::move(c)...); }, std::move(components));
            // An own user first seen while the own id was unknown becomes the own user now.
            if (own && !own_known) {
                entity.insert(components::OwnUserEntity{});
                const std::uint32_t id = info.id;
                commands.queue([id](engine::World& w) { w.resource_mut<resources::OwnId>()->id = id; });
            }
            continue;
        }
        engine::log::info("Spawn new entity for user {}", debug_name(info.name));
        auto entity = std::apply([&](auto&&... c) { return commands.spawn(std::move(c)...); }, std::move(components));
        entity.insert(model::NetworkEntityId{info.id});
        if (own) {
            const std::uint32_t id = info.id;
            commands.queue([id](engine::World& w) { w.resource_mut<resources::OwnId>()->id = id; });
            entity.insert(engine::Name{"User " + debug_name(info.name) + ", (own)"}, components::OwnUserEntity{});
        } else {
            entity.insert(engine::Name{"User " + debug_name(info.name)});
        }
    }
}

}  // namespace client::ecs::game::server_state
