#pragma once
// The meshes and colour materials shared by shields, scanner circles, phasers and beams.

#include <engine/core/asset.hpp>
#include <engine/render/mesh.hpp>
#include <model/faction.hpp>

#include "assets/theme.hpp"

namespace client::resources {

struct AssetHandles {
    engine::Handle<engine::Mesh> shield_mesh;
    engine::Handle<engine::ColorMaterial> neutral_material;
    engine::Handle<engine::ColorMaterial> team1_material;
    engine::Handle<engine::ColorMaterial> team2_material;
    engine::Handle<engine::ColorMaterial> team3_material;
    engine::Handle<engine::ColorMaterial> team4_material;
    engine::Handle<engine::Mesh> scanner_mesh;
    engine::Handle<engine::ColorMaterial> scanner_material;
    engine::Handle<engine::ColorMaterial> detonate_area_material;
    engine::Handle<engine::Mesh> line_mesh;
    engine::Handle<engine::Mesh> cone_mesh;

    // The material of a faction: team1..team4 for the teams, neutral for Neutral and Unknown.
    const engine::Handle<engine::ColorMaterial>& faction_material(model::faction::Faction faction) const;
};

// The shield disc: radius 350, centre plus 32 rim vertices clockwise from straight up, 32 triangles.
engine::Mesh shield_mesh();
// Two vertices, (0, 0, 0) and (0, 1, 0), as a line strip.
engine::Mesh line_mesh();
// Three vertices (-350, 6000), (0, 0), (350, 6000) as a line strip, each coloured black.
engine::Mesh cone_mesh();

// Adds the eleven meshes and materials to their stores in field order.
AssetHandles build_asset_handles(engine::Assets<engine::Mesh>& meshes, engine::Assets<engine::ColorMaterial>& materials,
                                 const assets::theme::Theme& theme);

}  // namespace client::resources
