#include "ecs/game/phaser.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/ship.hpp>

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
    auto ships =
        cx.query<Entity, const model::faction::Faction, const model::NetworkEntityId, engine::Opt<const Position>>(
            engine::With<model::ship::ShipType>{});
    auto commands = cx.commands();
    for (auto [e, phaser, visibility, transform] : phasers) {
        // The firing ship: ships only (users, planets and torpedoes share the id space).
        const model::faction::Faction* faction = nullptr;
        const Position* owner_position = nullptr;
        for (auto [ship, ship_faction, id, position] : ships) {
            if (id.value != phaser.owner_id) continue;
            faction = &ship_faction;
            owner_position = position;
            break;
        }
        if (!faction) continue;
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

void PhaserPlugin::build(engine::App& app) {
    app.add_system(engine::Phase::Update, update_phaser_state, "update_phaser_state")
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::phaser
