// Ships: own, other and hidden ships by network id, linked to their user's entity.
#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/visibility.hpp>
#include <model/combat.hpp>
#include <model/model.hpp>
#include <model/ship.hpp>
#include <model/user.hpp>

#include "components.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace client::ecs::game::server_state {

namespace sp = packets::server_packets;
using model::faction::Faction;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::shipstatus::ShipStatusSet;

namespace {

std::uint32_t user_id_of(const sp::ServerPackets& p) {
    return std::visit(
        [](const auto& m) -> std::uint32_t {
            if constexpr (requires { m.user_id; }) {
                return m.user_id;
            } else {
                return 0;
            }
        },
        p);
}

// The own-ship components every OwnShip message sets.
auto own_ship_components(const sp::OwnShip& s) {
    return std::make_tuple(
        model::combat::KillCount{s.kills}, components::OwnShipEntity{}, components::VelocityPercent{s.velocity_percent},
        components::MaxVelocity{s.max_velocity}, components::EnergyPercent{s.energy_percent},
        components::ShieldPercent{s.shield_percent}, components::HullPercent{s.hull_percent},
        components::EngineHeatPercent{s.engine_heat_percent}, components::TorpedoHeatPercent{s.torpedo_heat_percent},
        components::PhaserHeatPercent{s.phaser_heat_percent}, model::Armies{s.armies},
        components::ArmiesPercent{s.armies_percent}, model::ship::Scanner{s.scan_range},
        model::ship::CloakScanner{s.cloak_scan_range}, Velocity{s.velocity});
}

template <class Tuple>
void insert_all(engine::EntityCommands& entity, Tuple&& components) {
    std::apply([&](auto&&... c) { entity.insert(std::move(c)...); }, std::forward<Tuple>(components));
}

template <class Tuple>
void write_all(engine::World& world, engine::EntityCommands& entity, Tuple&& components) {
    std::apply([&](auto&&... c) { write_components(world, entity, std::move(c)...); }, std::forward<Tuple>(components));
}

struct UserIndex : IdIndex {};
struct ShipIndex : IdIndex {};

struct ShipUpdate {
    engine::World& world;
    engine::EntityCommands entity;

    // Position and Direction unless the ship is docked and placed by the local docking rule.
    template <class M>
    void place(const M& m) {
        if (m.shipstatus.contains(ShipStatusSet::DOCKED) && world.has<model::ship::Docked>(entity.id())) return;
        const auto* local = world.get<Position>(entity.id());
        const Position server = m.position;
        write_components(world, entity, local != nullptr ? sync_server_position(*local, server, m.velocity) : server,
                         Direction{m.direction});
    }
    void operator()(const sp::HiddenShip& m) {
        entity.remove<Position>();
        entity.remove<Velocity>();
        write_components(world, entity, m.shipstatus, model::RemainingLifetime{SHIP_LIFETIME},
                         model::combat::KillCount{m.kills}, model::Armies{m.armies}, engine::Visibility::Hidden);
    }
    void operator()(const sp::OtherShip& m) {
        entity.insert(m.shipstatus, model::RemainingLifetime{SHIP_LIFETIME},
                      components::ShieldPercent{m.shield_percent}, model::combat::KillCount{m.kills},
                      model::Armies{m.armies}, engine::Visibility::Visible, Velocity{m.velocity});
        place(m);
    }
    void operator()(const sp::OwnShip& m) {
        write_components(world, entity, m.shipstatus, model::RemainingLifetime{SHIP_LIFETIME});
        write_all(world, entity, own_ship_components(m));
        place(m);
    }
    template <class Other>
    void operator()(const Other&) {}
};

struct ShipSpawn {
    engine::EntityCommands entity;

    void operator()(const sp::OwnShip& m) {
        // Ships carry Visibility from their first frame; the game view adds the sprite.
        entity.insert(Position{m.position}, Direction{m.direction}, engine::Visibility::Visible);
        insert_all(entity, own_ship_components(m));
    }
    void operator()(const sp::OtherShip& m) {
        entity.insert(Position{m.position}, Direction{m.direction}, Velocity{m.velocity},
                      components::ShieldPercent{m.shield_percent}, model::combat::KillCount{m.kills},
                      model::Armies{m.armies}, engine::Visibility::Visible);
    }
    void operator()(const sp::HiddenShip& m) {
        entity.insert(model::combat::KillCount{m.kills}, model::Armies{m.armies}, engine::Visibility::Hidden);
    }
    template <class Other>
    void operator()(const Other&) {}
};

template <class F>
decltype(auto) with_ship(const sp::ServerPackets& p, F&& f) {
    return std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, sp::OwnShip> || std::is_same_v<M, sp::OtherShip> ||
                          std::is_same_v<M, sp::HiddenShip>) {
                f(m);
            }
        },
        p);
}

bool is_ship(const sp::ServerPackets& p) {
    return std::holds_alternative<sp::OwnShip>(p) || std::holds_alternative<sp::OtherShip>(p) ||
           std::holds_alternative<sp::HiddenShip>(p);
}

}  // namespace

void handle_server_state_ships(engine::SystemContext& cx) {
    engine::log::trace("Update ship stage from server");
    const auto& cache = cx.resource<resources::ServerState>().ships;
    if (cache.empty()) return;
    auto& world = cx.world();
    auto& users = cx.local<UserIndex>();
    users.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<model::user::Username>{}))
        users.add(id.value, e);
    users.sort();
    auto& ships = cx.local<ShipIndex>();
    ships.clear();
    for (auto [e, id] : cx.query<engine::Entity, const model::NetworkEntityId>(engine::With<model::ship::ShipType>{},
                                                                               engine::With<model::Link>{}))
        ships.add(id.value, e);
    ships.sort();
    if (const auto n = ships.count_missing(cache); n > 0) {
        world.reserve<engine::Name, components::GameElement, model::NetworkEntityId, model::Link, Faction,
                      ShipStatusSet, model::ship::ShipType, model::RemainingLifetime, Position, Direction, Velocity,
                      model::combat::KillCount, model::Armies, engine::Visibility, components::ShieldPercent>(n);
    }

    auto commands = cx.commands();
    for (const auto& [key, packet] : cache) {
        if (!is_ship(packet)) {
            engine::log::warn("Strangely, server_state.ships cache contained a wrong packet");
            continue;
        }
        const auto user = users.find(user_id_of(packet));
        if (!user) continue;
        with_ship(packet, [&](const auto& m) {
            if (auto known = ships.find(m.id)) {
                const auto* type = world.get<model::ship::ShipType>(*known);
                if (type == nullptr) {
                    engine::log::warn("Received ship update: unexpected, local entity suddenly no longer found");
                    return;
                }
                auto entity = commands.entity(*known);
                if (m.shipstatus.contains(ShipStatusSet::DESTROYED)) {
                    write_components(world, entity, m.shipstatus, components::Destroyed{}, components::ShieldPercent{0},
                                     components::HullPercent{0});
                    return;
                }
                if (m.shiptype != *type) {
                    entity.despawn();  // a later message spawns it with its new class
                    return;
                }
                ShipUpdate update{world, entity};
                update(m);
                return;
            }
            if (m.shipstatus.contains(ShipStatusSet::DESTROYED)) return;
            const auto* owner_faction = world.get<Faction>(*user);
            const Faction faction = owner_faction != nullptr ? *owner_faction : Faction::Neutral;
            if (faction == Faction::Unknown) return;
            auto entity = commands.spawn(engine::Name{"Ship " + std::to_string(m.id)}, components::GameElement{},
                                         model::NetworkEntityId{m.id}, model::Link{*user}, faction, m.shipstatus,
                                         m.shiptype, model::RemainingLifetime{SHIP_LIFETIME});
            ShipSpawn spawn{entity};
            spawn(m);
        });
    }
}

}  // namespace client::ecs::game::server_state
