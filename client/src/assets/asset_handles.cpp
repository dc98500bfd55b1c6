#include "assets/asset_handles.hpp"

#include <cmath>

namespace client::resources {

using model::faction::Faction;

const engine::Handle<engine::ColorMaterial>& AssetHandles::faction_material(Faction faction) const {
    switch (faction) {
        case Faction::Team1:
            return team1_material;
        case Faction::Team2:
            return team2_material;
        case Faction::Team3:
            return team3_material;
        case Faction::Team4:
            return team4_material;
        default:
            return neutral_material;
    }
}

engine::Mesh shield_mesh() {
    constexpr float RADIUS = 350.0f;
    constexpr int RIM = 32;
    engine::Mesh mesh;
    mesh.topology = engine::PrimitiveTopology::TriangleList;
    mesh.positions.push_back({0.0f, 0.0f, 0.0f});
    mesh.uvs.push_back({0.5f, 0.5f});
    for (int k = 1; k <= RIM; ++k) {
        const float degrees = 90.0f - static_cast<float>(k - 1) * 11.25f;
        const float a = degrees * static_cast<float>(M_PI) / 180.0f;
        const float c = std::cos(a);
        const float s = std::sin(a);
        mesh.positions.push_back({RADIUS * c, RADIUS * s, 0.0f});
        mesh.uvs.push_back({(c + 1.0f) / 2.0f, 1.0f - (s + 1.0f) / 2.0f});
    }
    mesh.normals.assign(mesh.positions.size(), engine::Vec3{0.0f, 0.0f, 1.0f});
    for (std::uint32_t k = 2; k <= RIM; ++k) {
        mesh.indices.insert(mesh.indices.end(), {0u, k, k - 1});
    }
    mesh.indices.insert(mesh.indices.end(), {0u, 1u, static_cast<std::uint32_t>(RIM)});
    return mesh;
}

engine::Mesh line_mesh() {
    engine::Mesh mesh;
    mesh.topology = engine::PrimitiveTopology::LineStrip;
    mesh.positions = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    return mesh;
}

engine::Mesh cone_mesh() {
    engine::Mesh mesh;
    mesh.topology = engine::PrimitiveTopology::LineStrip;
    mesh.positions = {{-350.0f, 6000.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {350.0f, 6000.0f, 0.0f}};
    mesh.colors.assign(3, {0.0f, 0.0f, 0.0f, 1.0f});
    return mesh;
}

namespace {
engine::ColorMaterial flat(engine::Color color) {
    engine::ColorMaterial m;
    m.color = color;
    m.alpha_mode = engine::AlphaMode2d::Blend;
    return m;
}
}  // namespace

AssetHandles build_asset_handles(engine::Assets<engine::Mesh>& meshes, engine::Assets<engine::ColorMaterial>& materials,
                                 const assets::theme::Theme& theme) {
    AssetHandles h;
    h.shield_mesh = meshes.add(shield_mesh());
    h.neutral_material = materials.add(flat(engine::Color::srgb(0.5f, 0.5f, 0.5f, 1.0f)));
    h.team1_material = materials.add(flat(theme.team1_color.to_color()));
    h.team2_material = materials.add(flat(theme.team2_color.to_color()));
    h.team3_material = materials.add(flat(theme.team3_color.to_color()));
    h.team4_material = materials.add(flat(theme.team4_color.to_color()));
    h.scanner_mesh = meshes.add(engine::Mesh::circle(1000.0f, 32));
    h.scanner_material = materials.add(flat(engine::Color::srgb(0.5f, 0.5f, 0.5f, 0.02f)));
    h.detonate_area_material = materials.add(flat(engine::Color::srgb(0.0f, 0.0f, 0.5f, 0.1f)));
    h.line_mesh = meshes.add(line_mesh());
    h.cone_mesh = meshes.add(cone_mesh());
    return h;
}

}  // namespace client::resources
