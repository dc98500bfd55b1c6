// Ships in the game view: sprites and labels per faction, shield and repair children, the cloak
// fade, destruction with the return to ship selection, and the distance-dependent sounds.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/render/mesh.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/text2d.hpp>
#include <engine/render/transform.hpp>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "assets/extensions.hpp"
#include "assets/texture.hpp"
#include "ecs/game/ship.hpp"
#include "game_world.hpp"
#include "resources.hpp"

namespace {

using namespace game_view_test;
using client::ecs::game::ship::RepairDisplay;
using client::ecs::game::ship::ShieldDisplay;
using client::ecs::game::ship::ShipMinimapLabel;
using client::ecs::game::ship::ShipZoomLabel;
using engine::Visibility;

struct ShipWorld : GameWorld {
    const client::assets::audio::AudioAssets& audio() { return world().resource<client::assets::audio::AudioAssets>(); }
    const client::assets::theme::Theme& theme() { return world().resource<client::assets::theme::Theme>(); }
    template <class L>
    Entity label_of(Entity ship) {
        for (auto [e, label] : world().query<Entity, const L>()) {
            if (label.ship == ship) return e;
        }
        return Entity::null();
    }
    Visibility visibility(Entity e) { return *world().get<Visibility>(e); }
    float alpha(Entity ship) { return world().get<engine::Sprite>(ship)->color.a; }
};

TEST(Ships, SpritesLabelsAndChildrenPerFaction) {
    ShipWorld g;
    auto& w = g.world();
    const auto& textures = w.resource<client::assets::texture::TextureAssets>();
    struct Case {
        Faction faction;
        ShipType type;
        std::string label;
        bool own;
    };
    const Case cases[] = {
        {Faction::Team1, ShipType::Scout, "H7", true},       {Faction::Team2, ShipType::Cruiser, "G8", false},
        {Faction::Team3, ShipType::Starbase, "T9", false},   {Faction::Team4, ShipType::Battleship, "W10", false},
        {Faction::Neutral, ShipType::Assault, "N11", false},
    };
    std::vector<Entity> ships;
    std::uint32_t id = 100;
    for (const Case& c : cases) {
        const std::uint32_t user_id = static_cast<std::uint32_t>(std::stoi(c.label.substr(1)));
        ships.push_back(g.ship(++id, g.user(user_id, c.faction), c.faction, {0, 0}, 0, c.type, c.own));
    }
    // A ship whose owner is not a known user.
    const Entity orphan = g.ship(200, w.spawn(), Faction::Team2, {0, 0});
    g.frames(2);
    const float k =
        700.0f / static_cast<float>(w.resource<engine::Assets<engine::Image>>().get(textures.human_sc)->width());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Entity s = ships[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(w.get<engine::Sprite>(s)->image,
                  client::assets::extensions::resolve_texture(c.type, c.faction, textures));
        EXPECT_FLOAT_EQ(w.get<engine::Transform>(s)->scale.x, k);
        for (Entity label : {g.label_of<ShipZoomLabel>(s), g.label_of<ShipMinimapLabel>(s)}) {
            ASSERT_FALSE(label.is_null());
            const auto& text = *w.get<engine::Text2d>(label);
            EXPECT_EQ(text.text, c.label);
            const engine::Color color =
                c.own
                    ? engine::Color::white()
                    : client::assets::theme::faction_color(g.theme(), static_cast<std::uint8_t>(c.faction)).to_color();
            EXPECT_EQ(text.color, color);
            EXPECT_EQ(*w.get<engine::RenderLayers>(label), engine::RenderLayers::layer(2));
        }
        EXPECT_EQ(w.get<engine::Text2d>(g.label_of<ShipZoomLabel>(s))->font_size, 12.0f);
        EXPECT_EQ(w.get<engine::Text2d>(g.label_of<ShipMinimapLabel>(s))->font_size, 10.0f);
        const Entity shield = g.child_with<ShieldDisplay>(s);
        ASSERT_FALSE(shield.is_null());
        EXPECT_EQ(w.get<engine::MeshMaterial2d>(shield)->material,
                  w.resource<client::resources::AssetHandles>().faction_material(c.faction));
        EXPECT_EQ(g.visibility(shield), Visibility::Hidden);
        EXPECT_FALSE(g.child_named(s, "Detonate Area").is_null());
        EXPECT_EQ(g.child_named(s, "Scanner").is_null(), !c.own);
        EXPECT_EQ(g.child_named(s, "Cloak Scanner").is_null(), !c.own);
    }
    EXPECT_EQ(w.get<engine::Text2d>(g.label_of<ShipZoomLabel>(orphan))->text, "G??");
    // The own ship's scanner circle has the scan range as radius and shows on the minimap only.
    const Entity scanner = g.child_named(ships[0], "Scanner");
    EXPECT_FLOAT_EQ(w.get<engine::GlobalTransform>(scanner)->matrix.m[0][0] * 1000.0f, 8000.0f);
    EXPECT_EQ(*w.get<engine::RenderLayers>(scanner), engine::RenderLayers::layer(1));
}

TEST(Ships, RepairIconIsHiddenFromItsFirstFrameAndShownOnlyWhileRepairing) {
    ShipWorld g;
    auto& w = g.world();
    const Entity s = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0});
    g.frames(1);  // the frame the sprite and its children appear
    const Entity repair = g.child_with<RepairDisplay>(s);
    ASSERT_FALSE(repair.is_null());
    EXPECT_EQ(g.visibility(repair), Visibility::Hidden);
    EXPECT_FALSE(w.get<engine::InheritedVisibility>(repair) && w.get<engine::InheritedVisibility>(repair)->visible);
    struct Case {
        std::uint16_t status;
        Visibility repair, shield;
    };
    for (const Case& c :
         {Case{0x0001, Visibility::Inherited, Visibility::Hidden},
          Case{0x0005, Visibility::Inherited, Visibility::Inherited},
          Case{0x0105, Visibility::Hidden, Visibility::Hidden}, Case{0x0000, Visibility::Hidden, Visibility::Hidden}}) {
        w.get_mut<ShipStatusSet>(s)->bits = c.status;
        g.frames(1);
        EXPECT_EQ(g.visibility(repair), c.repair) << c.status;
        EXPECT_EQ(g.visibility(g.child_with<ShieldDisplay>(s)), c.shield) << c.status;
    }
}

TEST(Ships, OwnShieldsSoundOnceAndTakeTheShieldPercentAsAlpha) {
    ShipWorld g;
    auto& w = g.world();
    const Entity own = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    g.frames(2);
    w.get_mut<ShipStatusSet>(own)->bits = ShipStatusSet::SHIELDS_UP;
    w.get_mut<client::components::ShieldPercent>(own)->value = 35;
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().shield_up), (std::vector<float>{1.0f}));
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().shield_up).size(), 1u);  // once
    const Entity shield = g.child_with<ShieldDisplay>(own);
    const auto& materials = w.resource<engine::Assets<engine::ColorMaterial>>();
    EXPECT_FLOAT_EQ(materials.get(w.get<engine::MeshMaterial2d>(shield)->material)->color.a, 0.35f);
    // The team material itself is unchanged.
    EXPECT_EQ(materials.get(w.resource<client::resources::AssetHandles>().team1_material)->color.a, 1.0f);
    w.get_mut<ShipStatusSet>(own)->bits = 0;
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().shield_down), (std::vector<float>{1.0f}));
}

TEST(Ships, CloakFadeReachesBothEndsExactlyWithSoundsAtTheirDistanceVolume) {
    ShipWorld g;
    auto& w = g.world();
    g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    const Entity near = g.ship(6, g.user(2, Faction::Team2), Faction::Team2, {5000, 0});
    const Entity far = g.ship(7, g.user(3, Faction::Team2), Faction::Team2, {12000, 0});
    g.frames(2);
    w.get_mut<ShipStatusSet>(near)->bits = ShipStatusSet::CLOAKED;
    w.get_mut<ShipStatusSet>(far)->bits = ShipStatusSet::CLOAKED;
    g.frames(1);
    const auto on = g.sound_volumes(g.audio().cloak_on);
    ASSERT_EQ(on.size(), 1u);  // the far ship is silent
    EXPECT_NEAR(on[0], std::pow(10.0f, -0.5f), 1e-5f);
    int frames = 1;
    while (g.alpha(near) > 0.2f && frames < 200) {
        g.frames(1);
        ++frames;
    }
    EXPECT_EQ(g.alpha(near), 0.2f);
    EXPECT_NEAR(frames, 80, 1);
    g.frames(5);
    EXPECT_EQ(g.alpha(near), 0.2f);
    // Uncloaking from exactly 0.2 plays the cloak-off sound and brightens to exactly 1.0.
    w.get_mut<ShipStatusSet>(near)->bits = 0;
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().cloak_off).size(), 1u);
    g.frames(100);
    EXPECT_EQ(g.alpha(near), 1.0f);
    // Re-cloaking from 1.0 sounds again.
    w.get_mut<ShipStatusSet>(near)->bits = ShipStatusSet::CLOAKED;
    g.frames(1);
    EXPECT_EQ(g.sound_volumes(g.audio().cloak_on).size(), 1u);
    // Uncloaking half-way brightens back without the cloak-off sound.
    g.frames(10);
    const auto before = g.sound_entities(g.audio().cloak_off);
    w.get_mut<ShipStatusSet>(near)->bits = 0;
    g.frames(20);
    for (Entity e : g.sound_entities(g.audio().cloak_off)) {
        EXPECT_NE(std::find(before.begin(), before.end(), e), before.end());
    }
    EXPECT_GT(g.alpha(near), 0.2f);
}

TEST(Ships, ZoomAndMinimapLabelsFollowTheirShips) {
    ShipWorld g;
    auto& w = g.world();
    const Entity own = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    const Entity other = g.ship(6, g.user(2, Faction::Team2), Faction::Team2, {25000, -50000});
    g.frames(4);
    const Entity zoom = g.label_of<ShipZoomLabel>(own);
    EXPECT_EQ(g.visibility(zoom), Visibility::Visible);
    EXPECT_EQ(w.get<engine::Transform>(zoom)->translation, (engine::Vec3{22, 22, -801}));
    EXPECT_EQ(g.visibility(g.label_of<ShipZoomLabel>(other)), Visibility::Hidden);  // off-screen
    const Entity mini = g.label_of<ShipMinimapLabel>(other);
    EXPECT_EQ(w.get<engine::Transform>(mini)->translation, (engine::Vec3{576, 104, -799}));
    EXPECT_EQ(g.visibility(mini), Visibility::Visible);
    // A hidden ship hides its labels; a ship that is gone takes them with it.
    w.insert(other, Visibility::Hidden);
    g.frames(1);
    EXPECT_EQ(g.visibility(mini), Visibility::Hidden);
    w.despawn(other);
    g.frames(1);
    EXPECT_FALSE(w.is_alive(mini));
}

TEST(Ships, DestroyedOwnShipExplodesAndReturnsToShipSelectionAfterFivePointFourSeconds) {
    ShipWorld g;
    auto& w = g.world();
    const Entity own = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    const Entity far = g.ship(6, g.user(2, Faction::Team2), Faction::Team2, {30000, 0});
    g.frames(2);
    w.insert(own, client::components::Destroyed{});
    w.insert(far, client::components::Destroyed{});
    g.frames(1);
    EXPECT_EQ(g.visibility(own), Visibility::Hidden);
    const Entity explosion = g.child_named(own, "Explosion");
    ASSERT_FALSE(explosion.is_null());
    EXPECT_EQ(g.visibility(explosion), Visibility::Visible);
    const float lifetime = w.get<model::RemainingLifetime>(own)->value.as_secs_f32();
    EXPECT_GT(lifetime, 2.35f);  // 2.4 s, less what the lifetime rule took off this frame
    EXPECT_LE(lifetime, 2.4f);
    EXPECT_EQ(g.sound_volumes(g.audio().ship_explosion), (std::vector<float>{1.0f}));  // the far one is silent
    ASSERT_TRUE(w.has_resource<client::resources::SwitchGameStateTimer>());
    // The explosion steps through the sheet; the ship is gone after 2.4 s, the state switches at 5.4 s.
    for (int i = 0; i < 5; ++i) g.app->update_secs(0.05);
    EXPECT_GE(w.get<engine::Sprite>(explosion)->texture_atlas.index, 4u);
    EXPECT_LE(w.get<engine::Sprite>(explosion)->texture_atlas.index, 5u);
    for (int i = 0; i < 100; ++i) g.app->update_secs(0.05);  // 5.25 s after the destruction
    EXPECT_FALSE(w.is_alive(own));
    EXPECT_EQ(g.state(), GameState::Game);
    for (int i = 0; i < 4; ++i) g.app->update_secs(0.05);
    g.frames(1);
    EXPECT_EQ(g.state(), GameState::ShipSelection);
}

TEST(Ships, AConnectionLostAfterTheOwnShipDiedLeavesTheFallbackStateAlone) {
    ShipWorld g;
    auto& w = g.world();
    const Entity own = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    g.frames(2);
    w.insert(own, client::components::Destroyed{});
    g.frames(1);
    ASSERT_TRUE(w.has_resource<client::resources::SwitchGameStateTimer>());
    for (int i = 0; i < 20; ++i) g.app->update_secs(0.05);
    g.enter(GameState::ShowLobbies);  // what the connection fallback does
    EXPECT_FALSE(w.has_resource<client::resources::SwitchGameStateTimer>());
    for (int i = 0; i < 120; ++i) g.app->update_secs(0.05);
    EXPECT_EQ(g.state(), GameState::ShowLobbies);
}

}  // namespace
