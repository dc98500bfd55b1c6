#pragma once
// A headless client in the Game state with a world filled the way the server-state reconcilers
// fill it (the creation contract in components.hpp): users, ships with Visibility and no sprite,
// planets and torpedoes without Visibility, phasers without a mesh, beams without a transform.

#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <model/shipstatus.hpp>
#include <model/torpedo.hpp>
#include <model/universe.hpp>
#include <model/user.hpp>
#include <string>
#include <vector>

#include "components.hpp"
#include "support/headless_client.hpp"

namespace game_view_test {

using client::game_state::GameState;
using engine::Entity;
using model::faction::Faction;
using model::moving::Direction;
using model::moving::Position;
using model::ship::ShipType;
using model::shipstatus::ShipStatusSet;

inline const model::RemainingLifetime kLongLife{model::Duration::from_secs(3600)};

struct GameWorld : client_test::HeadlessClient {
    // Starts the client on the asset folder and enters Game.
    explicit GameWorld(std::optional<client::Backends> backends = std::nullopt) {
        ::setenv("KELVA_ASSETS_PATH", KELVA_ASSET_ROOT, 1);
        if (backends) {
            auto built = client::build_app(std::nullopt, *backends);
            if (std::holds_alternative<std::unique_ptr<engine::App>>(built)) {
                app = std::move(std::get<std::unique_ptr<engine::App>>(built));
            }
        } else {
            start();
        }
        if (!app) return;
        if (!run_until_state(GameState::PreAuthentication)) return;
        enter(GameState::Game);
    }
    engine::World& world() { return app->world(); }

    // Requests a state and steps the frame that enters it.
    void enter(GameState state) {
        engine::set_next_state(world(), state);
        frames(1);
    }

    Entity user(std::uint32_t id, Faction faction, std::string name = "pilot") {
        return world().spawn(model::user::Username{std::move(name)}, model::NetworkEntityId{id}, faction,
                             model::RemainingLifetime{kLongLife});
    }

    // A ship as the reconciler spawns it from an OtherShip message (with `own`: an OwnShip one).
    Entity ship(std::uint32_t id, Entity owner, Faction faction, Position at, float heading = 0.0f,
                ShipType type = ShipType::Cruiser, bool own = false, std::uint16_t status = 0) {
        Entity e = world().spawn(engine::Name{"Ship " + std::to_string(id)}, client::components::GameElement{},
                                 model::NetworkEntityId{id}, model::Link{owner}, faction, ShipStatusSet{status}, type,
                                 model::RemainingLifetime{kLongLife}, at, Direction{heading},
                                 model::moving::Velocity{0.0f}, client::components::ShieldPercent{100});
        if (own) {
            world().insert(e, client::components::OwnShipEntity{}, client::components::VelocityPercent{0},
                           model::ship::Scanner{8000}, model::ship::CloakScanner{3000});
        } else {
            world().insert(e, engine::Visibility::Visible);
        }
        return e;
    }

    Entity planet(std::uint32_t id, std::string name, std::uint8_t flags, Faction faction, Position at,
                  std::uint8_t armies = 3) {
        return world().spawn(engine::Name{"Planet " + name}, model::universe::Planet{name, flags}, faction, at,
                             model::Armies{armies}, model::NetworkEntityId{id}, client::components::GameElement{});
    }

    Entity torpedo(std::uint32_t id, Faction faction, Position at, float heading = 0.0f,
                   model::torpedo::TorpedoStatus status = model::torpedo::TorpedoStatus::Armed) {
        return world().spawn(engine::Name{"Torpedo " + std::to_string(id)}, client::components::GameElement{},
                             model::RemainingLifetime{kLongLife}, faction,
                             model::torpedo::TorpedoOwnerNetworkEntityId{1}, at, Direction{heading},
                             model::moving::Velocity{0.0f}, model::torpedo::Torpedo{status},
                             model::NetworkEntityId{id});
    }

    Entity phaser(std::uint32_t id, std::uint32_t owner, Position hit) {
        return world().spawn(engine::Name{"Phaser " + std::to_string(id)}, client::components::GameElement{},
                             model::RemainingLifetime{kLongLife}, client::components::Phaser{{hit.x, hit.y}, owner},
                             model::NetworkEntityId{id});
    }

    Entity beam(std::uint32_t id, std::uint32_t owner, Position target,
                packets::SpatialForceKind kind = packets::SpatialForceKind::Tractor) {
        return world().spawn(engine::Name{"Spatial force beam " + std::to_string(id)},
                             client::components::GameElement{}, model::RemainingLifetime{kLongLife},
                             client::components::SpatialForceBeam{{target.x, target.y}, owner, kind},
                             model::NetworkEntityId{id});
    }

    std::vector<Entity> named(const std::string& name) {
        std::vector<Entity> out;
        for (auto [e, n] : world().query<Entity, const engine::Name>()) {
            if (n.value == name) out.push_back(e);
        }
        return out;
    }
    Entity one(const std::string& name) {
        auto all = named(name);
        EXPECT_EQ(all.size(), 1u) << name;
        return all.empty() ? Entity::null() : all.front();
    }
    Entity child_named(Entity parent, const std::string& name) {
        for (Entity c : world().children_of(parent)) {
            const auto* n = world().get<engine::Name>(c);
            if (n && n->value == name) return c;
        }
        return Entity::null();
    }
    template <class Marker>
    Entity child_with(Entity parent) {
        for (Entity c : world().children_of(parent)) {
            if (world().get<Marker>(c)) return c;
        }
        return Entity::null();
    }
    std::vector<Entity> sound_entities(const engine::Handle<engine::AudioSource>& sound) {
        std::vector<Entity> out;
        for (auto [e, player] : world().query<Entity, const engine::AudioPlayer>()) {
            if (player.source == sound) out.push_back(e);
        }
        return out;
    }
    // Base volumes of the one-shot sounds of `sound` playing now.
    std::vector<float> sound_volumes(const engine::Handle<engine::AudioSource>& sound) {
        std::vector<float> out;
        for (auto [player, base] : world().query<const engine::AudioPlayer, const client::components::BaseVolume>()) {
            if (player.source == sound) out.push_back(base.value);
        }
        return out;
    }
};

}  // namespace game_view_test
