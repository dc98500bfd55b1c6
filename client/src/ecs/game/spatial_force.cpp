#include "ecs/game/spatial_force.hpp"

#include <cmath>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/time.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/shipstatus.hpp>
#include <unordered_map>

#include "assets/asset_handles.hpp"
#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/phaser.hpp"
#include "game_state.hpp"

namespace client::ecs::game::spatial_force {

using engine::Entity;
using game_state::GameState;
using model::moving::Position;
using model::shipstatus::ShipStatusSet;
using packets::SpatialForceKind;

namespace {
constexpr float kZ = -300.0f;
constexpr float kConeLength = 6000.0f;
}  // namespace

float tri(float x) {
    const float f = std::fabs(x - std::trunc(x));
    return f > 0.5f ? 1.0f - f : f;
}

std::array<std::array<float, 4>, 3> cone_colors(SpatialForceKind kind, float e) {
    const float a = tri((e + 1.0f) * 0.5f);
    const float b = tri(e * 0.5f);
    const float corner = kind == SpatialForceKind::Tractor ? a : b;
    const float tip = kind == SpatialForceKind::Tractor ? b : a;
    return {{{corner, corner, corner, 1.0f}, {tip, tip, tip, 1.0f}, {corner, corner, corner, 1.0f}}};
}

void update_spatial_force_state(engine::SystemContext& cx) {
    auto beams = cx.query<Entity, const components::SpatialForceBeam, engine::Mut<model::RemainingLifetime>,
                          engine::Opt<engine::Mut<engine::Transform>>>();
    if (beams.is_empty()) return;
    const auto* handles = cx.get_resource<resources::AssetHandles>();
    if (!handles) return;
    const float elapsed = cx.resource<engine::Time<>>().elapsed_secs();
    auto meshes = cx.get_resource_mut<engine::Assets<engine::Mesh>>();
    struct Holder {
        model::faction::Faction faction;
        Position position;
        ShipStatusSet status;
    };
    std::unordered_multimap<std::uint32_t, Holder> holders;
    for (auto [id, faction, position, status] :
         cx.query<const model::NetworkEntityId, const model::faction::Faction, const Position, const ShipStatusSet>()) {
        holders.emplace(id.value, Holder{faction, position, status});
    }
    auto commands = cx.commands();
    for (auto [e, beam, lifetime, transform] : beams) {
        const auto [first, last] = holders.equal_range(beam.owner_id);
        for (auto it = first; it != last; ++it) {
            const auto& [faction, position, status] = it->second;
            const bool active = (status.bits & (ShipStatusSet::SPATIAL_FORCE_ACTIVE | ShipStatusSet::DESTROYED)) ==
                                ShipStatusSet::SPATIAL_FORCE_ACTIVE;
            if (!active) {
                if (!lifetime.read().value.is_zero()) lifetime->value = model::Duration{};
                continue;
            }
            const engine::Vec2 t{beam.position[0], beam.position[1]};
            const engine::Transform cone = phaser::line_transform(position, t, kZ, kConeLength);
            if (!transform) {
                engine::log::debug("Spatial force field from ({}, {}) to ({}, {})", position.x, position.y, t.x, t.y);
                commands.entity(e).insert(engine::Mesh2d{handles->cone_mesh},
                                          engine::MeshMaterial2d{handles->faction_material(faction)}, cone,
                                          engine::RenderLayers::layer(ZOOM_LAYER));
                continue;
            }
            if (transform.read() != cone) *transform = cone;
            if (!meshes) continue;
            if (engine::Mesh* mesh = meshes->get_mut(handles->cone_mesh)) {
                const auto colors = cone_colors(beam.kind, elapsed);
                mesh->colors.assign(colors.begin(), colors.end());
            }
        }
    }
}

void SpatialForcePlugin(engine::App& app) {
    app.add_system<update_spatial_force_state>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::spatial_force
