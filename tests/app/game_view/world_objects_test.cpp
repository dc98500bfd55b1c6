// Planets, torpedoes, phasers, beams and docking in the game view.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/render/mesh.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/text2d.hpp>
#include <engine/render/transform.hpp>
#include <engine/window/window.hpp>
#include <limits>
#include <set>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "ecs/animation.hpp"
#include "ecs/game/dock.hpp"
#include "ecs/game/planet.hpp"
#include "game_world.hpp"

namespace {

using namespace game_view_test;
using client::ecs::game::planet::ArmiesText;
using client::ecs::game::planet::MinimapLabel;
using client::ecs::game::planet::PlanetText;
using model::ship::DockPosition;
using model::torpedo::TorpedoStatus;

struct ObjectWorld : GameWorld {
    const client::assets::audio::AudioAssets& audio() { return world().resource<client::assets::audio::AudioAssets>(); }
    const client::assets::texture::TextureAssets& textures() {
        return world().resource<client::assets::texture::TextureAssets>();
    }
    engine::Color color(Faction f) {
        return client::assets::theme::faction_color(world().resource<client::assets::theme::Theme>(),
                                                    static_cast<std::uint8_t>(f))
            .to_color();
    }
    Entity minimap_label(Entity planet) {
        for (auto [e, label] : world().query<Entity, const MinimapLabel>()) {
            if (label.planet == planet) return e;
        }
        return Entity::null();
    }
};

TEST(Planets, TexturesIconsLabelsAndDepthByNameAndFlags) {
    ObjectWorld g;
    auto& w = g.world();
    const auto& t = g.textures();
    struct Case {
        std::string name;
        std::uint8_t flags;
        const engine::Handle<engine::Image>* texture;
        bool fuel, repair;
    };
    const Case cases[] = {
        {"EaRtH", 0x3D, &t.planet_earth, true, true},     {"Earthling", 0x00, &t.planet_toxic, false, false},
        {"ÉARTH", 0x20, &t.planet_rock, false, false},    {"x", 0x11, &t.planet_jungle, false, false},
        {"x", 0x0D, &t.planet_ice, true, true},           {"x", 0x0C, &t.planet_gas, true, true},
        {"x", 0x05, &t.planet_desert, false, true},       {"x", 0x08, &t.planet_lava, true, false},
        {"x", 0x01, &t.planet_toxic, false, false},       {"WASP", 0x00, &t.planet_wasp, false, false},
        {"gliese", 0x00, &t.planet_gliese, false, false}, {"Trappist", 0x00, &t.planet_trappist, false, false},
    };
    std::vector<Entity> planets;
    std::uint32_t id = 0;
    for (const Case& c : cases) planets.push_back(g.planet(++id, c.name, c.flags, Faction::Neutral, {-50000, 50000}));
    g.frames(2);
    for (std::size_t i = 0; i < planets.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(i) + " " + c.name);
        EXPECT_EQ(w.get<engine::Sprite>(planets[i])->image, *c.texture);
        EXPECT_EQ(w.get<engine::Transform>(planets[i])->translation.z, -499.0f + static_cast<float>(i));
        EXPECT_EQ(*w.get<engine::RenderLayers>(planets[i]), engine::RenderLayers::from_layers({0, 1}));
        EXPECT_EQ(g.child_named(planets[i], "Fuelstation").is_null(), !c.fuel);
        EXPECT_EQ(g.child_named(planets[i], "Repair").is_null(), !c.repair);
        const Entity label = g.minimap_label(planets[i]);
        ASSERT_FALSE(label.is_null());
        const auto& text = *w.get<engine::Text2d>(label);
        const bool prominent = c.flags & 0x01;
        EXPECT_EQ(text.font_size, prominent ? 13.0f : 12.0f);
        EXPECT_EQ(text.font, prominent ? w.resource<client::assets::font::FontAssets>().roboto_medium
                                       : w.resource<client::assets::font::FontAssets>().roboto_light);
        EXPECT_EQ(w.get<engine::Transform>(label)->translation, (engine::Vec3{384, 350, -799}));
    }
}

TEST(Planets, TakeOverRecoloursNameArmiesAndMinimapLabelInTheNextFrame) {
    ObjectWorld g;
    auto& w = g.world();
    const Entity p = g.planet(1, "Earth", 0x01, Faction::Team1, {0, 0}, 4);
    g.frames(2);
    const Entity name = g.child_with<PlanetText>(p);
    const Entity armies = g.child_with<ArmiesText>(g.child_named(p, "Armies"));
    ASSERT_FALSE(armies.is_null());
    EXPECT_EQ(w.get<engine::Text2d>(name)->text, "Earth");
    EXPECT_EQ(w.get<engine::Text2d>(armies)->text, "4");
    *w.get_mut<Faction>(p) = Faction::Team3;
    w.get_mut<model::Armies>(p)->value = 12;
    g.frames(1);
    EXPECT_EQ(w.get<engine::Text2d>(name)->color, g.color(Faction::Team3));
    EXPECT_EQ(w.get<engine::Text2d>(armies)->color, g.color(Faction::Team3));
    EXPECT_EQ(w.get<engine::Text2d>(armies)->text, "12");
    EXPECT_EQ(w.get<engine::Text2d>(g.minimap_label(p))->color, g.color(Faction::Team3));
}

TEST(Torpedoes, AnimateFlyingCellsExplodeOnceAndExpireWithSoundsByDistance) {
    ObjectWorld g;
    auto& w = g.world();
    g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    g.frames(1);
    const Entity near = g.torpedo(50, Faction::Team2, {6000, 0});
    const Entity far = g.torpedo(51, Faction::Team2, {12000, 0});
    const Entity other = g.torpedo(52, Faction::Team2, {0, 0}, 0, TorpedoStatus::Exploded);
    std::vector<Entity> many;
    for (std::uint32_t i = 0; i < 16; ++i) many.push_back(g.torpedo(60 + i, Faction::Team3, {0, 0}));
    g.frames(1);
    const auto launches = g.sound_volumes(g.audio().laser_ricochet);
    // 16 at distance 0, one at 6000; none at 12000 nor for the torpedo that was not armed.
    ASSERT_EQ(launches.size(), 17u);
    EXPECT_EQ(std::count_if(launches.begin(), launches.end(),
                            [](float v) { return std::abs(v - std::pow(10.0f, -0.5f)) < 1e-5f; }),
              1);
    EXPECT_EQ(w.get<engine::Sprite>(near)->color, g.color(Faction::Team2));
    EXPECT_EQ(w.get<engine::Transform>(near)->translation, (engine::Vec3{6000, 0, -50}));
    (void)far;
    (void)other;
    std::set<std::uint64_t> starts;
    for (Entity e : many) starts.insert(w.get<client::ecs::animation::Animation>(e)->current);
    EXPECT_GT(starts.size(), 1u);
    for (int i = 0; i < 60; ++i) {
        g.app->update_secs(0.02);
        for (Entity e : many) ASSERT_LE(w.get<engine::Sprite>(e)->texture_atlas.index, 19u);
    }
    // Destroyed: cells 20 to 29, then gone, with the explosion sound at distance 0 at full volume.
    w.insert(many[0], client::components::Destroyed{});
    w.insert(many[0], model::torpedo::Torpedo{TorpedoStatus::Exploded});
    g.frames(1);
    EXPECT_EQ(w.get<engine::Sprite>(many[0])->texture_atlas.index, 20u);
    EXPECT_EQ(g.sound_volumes(g.audio().explosion), (std::vector<float>{1.0f}));
    std::vector<std::size_t> cells;
    while (w.is_alive(many[0]) && cells.size() < 40) {
        cells.push_back(w.get<engine::Sprite>(many[0])->texture_atlas.index);
        g.app->update_secs(0.05);
    }
    EXPECT_FALSE(w.is_alive(many[0]));
    // One cell per 0.05 s from 20 up to 29, then gone: about 0.45 s.
    ASSERT_GE(cells.size(), 9u);
    EXPECT_LE(cells.size(), 10u);
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_LE(cells[i] - cells[i - 1], 1u);
    EXPECT_GE(cells.back(), 28u);
    EXPECT_LE(cells.back(), 29u);
}

TEST(Phasers, LineFromTheFiringShipToTheHitPointInItsFactionMaterial) {
    ObjectWorld g;
    auto& w = g.world();
    // A user and a planet that share the firing ship's network id come first in the world.
    g.user(9, Faction::Team4);
    g.planet(9, "decoy", 0, Faction::Team4, {-3000, -3000});
    g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    const Entity shooter = g.ship(9, g.user(2, Faction::Team2), Faction::Team2, {0, 0});
    g.frames(1);
    const Entity up = g.phaser(70, 9, {0, 1000});
    const Entity right = g.phaser(71, 9, {1000, 0});
    const Entity zero = g.phaser(72, 9, {0, 0});
    const Entity orphan = g.phaser(73, 999, {0, 0});
    g.frames(1);
    const auto& handles = w.resource<client::resources::AssetHandles>();
    for (Entity e : {up, right, zero}) {
        EXPECT_EQ(w.get<engine::Mesh2d>(e)->mesh, handles.line_mesh);
        EXPECT_EQ(w.get<engine::MeshMaterial2d>(e)->material, handles.team2_material);
        const auto& t = *w.get<engine::Transform>(e);
        EXPECT_TRUE(std::isfinite(t.rotation.z) && std::isfinite(t.rotation.w));
        EXPECT_EQ(t.translation.z, -200.0f);
    }
    EXPECT_EQ(w.get<engine::Transform>(up)->rotation, engine::Quat::identity());
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(up)->scale.y, 1000.0f);
    const auto end = w.get<engine::Transform>(right)->transform_point({0, 1, 0});
    EXPECT_NEAR(end.x, 1000.0f, 0.05f);
    EXPECT_NEAR(end.y, 0.0f, 0.05f);
    EXPECT_EQ(w.get<engine::Transform>(zero)->scale.y, 0.0f);
    EXPECT_EQ(w.get<engine::Transform>(zero)->rotation, engine::Quat::identity());
    EXPECT_EQ(w.get<engine::Mesh2d>(orphan), nullptr);
    EXPECT_EQ(g.sound_volumes(g.audio().laser_shot).size(), 3u);
    // The line follows the ship while it moves.
    w.get_mut<Position>(shooter)->x = -500.0f;
    g.frames(1);
    EXPECT_EQ(w.get<engine::Transform>(up)->translation.x, -500.0f);
    // Fired 10000 away: silent.
    w.get_mut<Position>(shooter)->x = 10000.0f;
    g.frames(1);
    g.phaser(74, 9, {10000, 500});
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().laser_shot).size(), 3u);
}

TEST(Beams, VOfTwoLinesWhileTheOwnerHoldsItAndPulsingColours) {
    ObjectWorld g;
    auto& w = g.world();
    const Entity holder = g.ship(9, g.user(2, Faction::Team3), Faction::Team3, {0, 0}, 0, ShipType::Cruiser, false,
                                 ShipStatusSet::SPATIAL_FORCE_ACTIVE);
    const Entity full = g.beam(80, 9, {0, 6000});
    const Entity half = g.beam(81, 9, {3000, 0}, packets::SpatialForceKind::Pressure);
    const Entity zero = g.beam(82, 9, {0, 0});
    g.frames(2);
    const auto& handles = w.resource<client::resources::AssetHandles>();
    EXPECT_EQ(w.get<engine::Mesh2d>(full)->mesh, handles.cone_mesh);
    EXPECT_EQ(w.get<engine::MeshMaterial2d>(full)->material, handles.team3_material);
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(full)->scale.y, 1.0f);
    EXPECT_FLOAT_EQ(w.get<engine::Transform>(half)->scale.y, 0.5f);
    EXPECT_EQ(w.get<engine::Transform>(full)->translation.z, -300.0f);
    // The far ends are 700 apart at the target's distance.
    const auto& ht = *w.get<engine::Transform>(half);
    const auto left = ht.transform_point({-350, 6000, 0});
    const auto right = ht.transform_point({350, 6000, 0});
    EXPECT_NEAR((left - right).length(), 700.0f, 0.1f);
    EXPECT_NEAR((left + right).x / 2.0f, 3000.0f, 0.1f);
    EXPECT_EQ(w.get<engine::Transform>(zero)->rotation, engine::Quat::identity());
    const auto& mesh = *w.resource<engine::Assets<engine::Mesh>>().get(handles.cone_mesh);
    ASSERT_EQ(mesh.colors.size(), 3u);
    for (const auto& c : mesh.colors) {
        EXPECT_GE(c[0], 0.0f);
        EXPECT_LE(c[0], 0.5f);
        EXPECT_EQ(c[3], 1.0f);
    }
    // The holder releases the beam: gone at the end of that frame although its lifetime runs on.
    w.get_mut<ShipStatusSet>(holder)->bits = 0;
    g.frames(1);
    EXPECT_FALSE(w.is_alive(full));
    EXPECT_FALSE(w.is_alive(half));
}

TEST(Docking, StarbaseSlotsRangeAndTheDockedShipInItsSlot) {
    ObjectWorld g;
    auto& w = g.world();
    const Entity owner = g.user(1, Faction::Team1);
    const Entity base = g.ship(10, owner, Faction::Team1, {0, 0}, 0, ShipType::Starbase);
    struct Case {
        Position at;
        std::optional<DockPosition> slot;
    };
    const float s = 700.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{0, 700}, DockPosition::Front}, {{0, 700.1f}, std::nullopt},
        {{s, s}, DockPosition::Right},  // exactly 45 degrees goes to the next slot clockwise
        {{0, -500}, DockPosition::Back}, {{-500, 0}, DockPosition::Left},
        {{-s, s}, DockPosition::Front},  // 315 degrees
    };
    std::vector<Entity> ships;
    std::uint32_t id = 20;
    for (const Case& c : cases) {
        ships.push_back(g.ship(++id, owner, Faction::Team1, c.at, 0, ShipType::Scout, false, ShipStatusSet::DOCKED));
    }
    g.frames(1);
    for (std::size_t i = 0; i < ships.size(); ++i) {
        const auto* docked = w.get<model::ship::Docked>(ships[i]);
        EXPECT_EQ(docked != nullptr, cases[i].slot.has_value()) << i;
        if (docked && cases[i].slot) {
            EXPECT_EQ(docked->carrier, base);
            EXPECT_EQ(docked->slot, *cases[i].slot) << i;
        }
    }
    g.frames(1);
    const auto* bay = w.get<model::ship::DockingBay>(base);
    ASSERT_NE(bay, nullptr);
    EXPECT_EQ(bay->size(), 5u);
    EXPECT_EQ(w.get<model::ship::DockingBay>(ships[0]), nullptr);  // no bay on a scout
    // The fixed-tick docking rule puts the front ship 600 in front of the carrier.
    g.frames(6);
    const auto& front = *w.get<Position>(ships[0]);
    EXPECT_NEAR(front.x, 0.0f, 0.01f);
    EXPECT_NEAR(front.y, 600.0f, 0.01f);
    // Undocking removes Docked; the bay stays, emptied when the last ship leaves.
    for (Entity e : ships) w.get_mut<ShipStatusSet>(e)->bits = 0;
    g.frames(2);
    for (Entity e : ships) EXPECT_EQ(w.get<model::ship::Docked>(e), nullptr);
    ASSERT_NE(w.get<model::ship::DockingBay>(base), nullptr);
    EXPECT_TRUE(w.get<model::ship::DockingBay>(base)->empty());
}

TEST(Docking, SlotOfABearingThatIsNotFiniteIsNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(client::ecs::game::dock::dock_slot({nan, 0}, {0, 0}, {0}).has_value());
    EXPECT_FALSE(client::ecs::game::dock::dock_slot({0, 100}, {0, 0}, {inf}).has_value());
}

}  // namespace
