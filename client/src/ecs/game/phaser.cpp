#include "ecs/game/phaser.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/ship.hpp>
#include <unordered_map>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/movement.hpp"
#include "ecs/game/view.hpp"
#include "game_state.hpp"

namespace client::ecs::game::phaser {

using engine::Entity;
using game_state::GameState;
using model::moving::Position;

namespace {
constexpr float kSoundRange = 10000.0f;
constexpr float kZ = -200.0f;
}  // namespace

engine::Transform line_transform(Position from, engine::Vec2 to, float z, float length_unit) {
    const engine::Vec2 o{from.x, from.y};
    const float length = (to - o).length();
    const float h = control::heading_degrees(o, to);
    return engine::Transform::from_xyz(o.x, o.y, z)
        .with_rotation(movement::heading_rotation(h))
        .with_scale({1.0f, length / length_unit, 1.0f});
}

void update_phaser_state(engine::SystemContext& cx) {
    auto phasers = cx.query<Entity, const components::Phaser, engine::Opt<const engine::Visibility>,
                            engine::Opt<engine::Mut<engine::Transform>>>();
    if (phasers.is_empty()) return;
    const auto* handles = cx.get_resource<resources::AssetHandles>();
    if (!handles) return;
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto& world = cx.world();
    // The firing ship by network id: ships only (users, planets and torpedoes share the id
    // space); the first in query order wins.
    struct Owner {
        model::faction::Faction faction;
        const Position* position;
    };
    std::unordered_map<std::uint32_t, Owner> owners;
    for (auto [type, faction, id, position] : cx.query<const model::ship::ShipType, const model::faction::Faction,
                                                       const model::NetworkEntityId, engine::Opt<const Position>>()) {
        owners.try_emplace(id.value, Owner{faction, position});
    }
    auto commands = cx.commands();
    for (auto [e, phaser, visibility, transform] : phasers) {
        const auto owner = owners.find(phaser.owner_id);
        if (owner == owners.end()) continue;
        const model::faction::Faction* faction = &owner->second.faction;
        const Position* owner_position = owner->second.position;
        const engine::Vec2 t{phaser.position[0], phaser.position[1]};
        const Position o = owner_position ? *owner_position : Position{t.x, t.y};
        const engine::Transform line = line_transform(o, t, kZ, 1.0f);
        if (visibility) {
            if (transform && transform.read() != line) *transform = line;
            continue;
        }
        engine::log::debug("Phaser from ({}, {}) to ({}, {})", o.x, o.y, t.x, t.y);
        commands.entity(e).insert(engine::Mesh2d{handles->line_mesh},
                                  engine::MeshMaterial2d{handles->faction_material(*faction)}, line,
                                  engine::RenderLayers::layer(ZOOM_LAYER), engine::Visibility::Inherited);
        if (audio) view::play_in_range(world, commands, audio->laser_shot, o, kSoundRange);
    }
}

void PhaserPlugin(engine::App& app) {
    app.add_system<update_phaser_state>(engine::Phase::Update).run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::phaser
