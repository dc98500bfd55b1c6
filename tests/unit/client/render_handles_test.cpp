// Shared meshes and materials, the sprite resolvers and the sheet layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/core/log.hpp>
#include <set>

#include "assets/asset_handles.hpp"
#include "assets/extensions.hpp"
#include "assets/texture.hpp"

namespace {

using client::assets::texture::TextureAssets;
using model::faction::Faction;
using model::ship::ShipType;

TEST(ShieldMesh, DiscOf32TrianglesClockwiseFromTheTop) {
    const engine::Mesh mesh = client::resources::shield_mesh();
    ASSERT_EQ(mesh.positions.size(), 33u);
    ASSERT_EQ(mesh.indices.size(), 96u);
    EXPECT_EQ(mesh.topology, engine::PrimitiveTopology::TriangleList);
    EXPECT_FLOAT_EQ(mesh.positions[0].x, 0.0f);
    EXPECT_NEAR(mesh.positions[1].x, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh.positions[1].y, 350.0f);
    EXPECT_NEAR(mesh.positions[9].x, 350.0f, 1e-3f);  // 90 degrees clockwise from the top
    EXPECT_NEAR(mesh.positions[9].y, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(mesh.uvs[0].x, 0.5f);
    EXPECT_NEAR(mesh.uvs[1].y, 0.0f, 1e-6f);  // the top vertex maps to the texture's top edge
    for (const auto& n : mesh.normals) EXPECT_EQ(n.z, 1.0f);
    // Last triangle closes the disc between vertex 32 and vertex 1; every triangle is
    // counter-clockwise seen from +z.
    EXPECT_EQ((std::vector<std::uint32_t>{mesh.indices.end() - 3, mesh.indices.end()}),
              (std::vector<std::uint32_t>{0, 1, 32}));
    for (std::size_t t = 0; t < 32; ++t) {
        const auto& a = mesh.positions[mesh.indices[3 * t]];
        const auto& b = mesh.positions[mesh.indices[3 * t + 1]];
        const auto& c = mesh.positions[mesh.indices[3 * t + 2]];
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        EXPECT_GT(cross, 0.0f) << t;
    }
}

TEST(AssetHandles, ElevenEntriesWithTheThemeTeamColours) {
    engine::Assets<engine::Mesh> meshes;
    engine::Assets<engine::ColorMaterial> materials;
    client::assets::theme::Theme theme;
    theme.team2_color = {0.1f, 0.2f, 0.3f, 0.4f};
    const auto h = client::resources::build_asset_handles(meshes, materials, theme);
    EXPECT_EQ(meshes.size(), 4u);
    EXPECT_EQ(materials.size(), 7u);
    EXPECT_EQ(materials.get(h.team2_material)->color, theme.team2_color.to_color());
    EXPECT_EQ(materials.get(h.scanner_material)->color.a, 0.02f);
    EXPECT_EQ(materials.get(h.detonate_area_material)->color.a, 0.1f);
    EXPECT_EQ(meshes.get(h.line_mesh)->topology, engine::PrimitiveTopology::LineStrip);
    EXPECT_EQ(meshes.get(h.cone_mesh)->positions.size(), 3u);
    EXPECT_EQ(meshes.get(h.cone_mesh)->colors.size(), 3u);
    EXPECT_EQ(meshes.get(h.scanner_mesh)->vertex_count(), engine::Mesh::circle(1000.0f, 32).vertex_count());
    EXPECT_EQ(h.faction_material(Faction::Team2), h.team2_material);
    EXPECT_EQ(h.faction_material(Faction::Unknown), h.neutral_material);
    EXPECT_EQ(h.faction_material(Faction::Neutral), h.neutral_material);
}

TEST(TextureAssets, FiftyOneImagesInFieldOrderAndTwoGrids) {
    const auto& images = TextureAssets::files();
    std::set<std::string_view> paths;
    for (const auto& f : images) paths.insert(f.path);
    EXPECT_EQ(paths.size(), 51u);
    EXPECT_EQ(images.front().path, "textures/nebula.png");
    EXPECT_EQ(images[19].path, "textures/torpedo_sheet.png");
    EXPECT_EQ(images[20].path, "textures/ship_explosion_sheet.png");
    EXPECT_EQ(images[21].path, "textures/human_sc.png");
    EXPECT_EQ(images.back().path, "textures/pirate_sb.png");

    const auto torpedo = client::assets::texture::torpedo_grid();
    ASSERT_EQ(torpedo.len(), 30u);
    EXPECT_EQ(torpedo.textures[0], (engine::URect{0, 0, 64, 64}));
    const auto explosion = client::assets::texture::ship_explosion_grid();
    ASSERT_EQ(explosion.len(), 49u);
    EXPECT_EQ(explosion.textures[7], (engine::URect{0, 512, 512, 512}));
}

TEST(SpriteResolvers, ClassSuffixOrderDiffersFromTheEnumOrder) {
    // Distinct handles per field, so the resolved field can be identified by id.
    engine::Assets<engine::Image> store;
    TextureAssets textures;
    for (const auto& f : TextureAssets::files()) textures.*f.member = store.reserve();
    auto named = [&](std::string_view name) { return *textures.image(name); };

    struct Case {
        ShipType type;
        Faction faction;
        const char* field;
    } cases[] = {
        {ShipType::Cruiser, Faction::Team3, "trappist_cs"}, {ShipType::Assault, Faction::Team1, "human_as"},
        {ShipType::Scout, Faction::Team2, "glies_sc"},      {ShipType::Destroyer, Faction::Team4, "wasp_ds"},
        {ShipType::Battleship, Faction::Team4, "wasp_bs"},  {ShipType::Starbase, Faction::Neutral, "pirate_sb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client::assets::extensions::resolve_texture(c.type, c.faction, textures), named(c.field)) << c.field;
    }

    engine::log::Capture log;
    EXPECT_EQ(client::assets::extensions::resolve_texture(ShipType::Starbase, Faction::Unknown, textures),
              named("pirate_sb"));
    EXPECT_TRUE(log.contains(engine::log::Level::Warn, "No image for unknown faction"));

    using client::assets::extensions::team_image;
    EXPECT_EQ(team_image(Faction::Team1, textures), textures.team1_image);
    EXPECT_EQ(team_image(Faction::Team4, textures), textures.team4_image);
    EXPECT_EQ(team_image(Faction::Neutral, textures), textures.planet_toxic);
    EXPECT_EQ(team_image(Faction::Unknown, textures), textures.planet_toxic);
}

}  // namespace
