// The game view's cameras and movement view: orders, areas, layers, targets, resizing, the
// transform update, the zoom camera on the own ship and the engine sound.

#include <gtest/gtest.h>

#include <engine/render/camera.hpp>
#include <engine/render/image.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/ui_draw.hpp>
#include <numbers>

#include "assets/audio.hpp"
#include "ecs/camera.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/movement.hpp"
#include "game_world.hpp"
#include "resources.hpp"

namespace {

using client::ecs::game::MiniMapCameraComponent;
using client::ecs::game::ZoomCameraComponent;
using game_view_test::GameWorld;
using namespace game_view_test;

engine::Vec2 area(const engine::OrthographicProjection& p) {
    return {p.scaling_mode.width, p.scaling_mode.height};
}

TEST(GameCameras, EnteringGameSpawnsTheViewWithItsOrdersAreasLayersAndTargets) {
    GameWorld g;
    ASSERT_EQ(g.state(), GameState::Game);
    auto& w = g.world();

    const Entity zoom = g.one("Zoom Camera");
    const auto& zc = *w.get<engine::Camera>(zoom);
    EXPECT_EQ(zc.order, 0);
    ASSERT_TRUE(zc.viewport.has_value());
    EXPECT_EQ(zc.viewport->width, 1280u);
    EXPECT_EQ(zc.viewport->height, 720u);
    EXPECT_EQ(zc.msaa_samples, 4u);
    EXPECT_TRUE(zc.target.is_window());
    const auto& zp = *w.get<engine::OrthographicProjection>(zoom);
    EXPECT_NEAR(area(zp).x, 30000.0f, 0.5f);
    EXPECT_NEAR(area(zp).y, 16875.0f, 0.5f);
    EXPECT_EQ(zp.near_plane, 0.0f);
    EXPECT_EQ(zp.far_plane, 1500.0f);
    EXPECT_EQ(w.get<engine::Transform>(zoom)->translation, (engine::Vec3{0, 0, 100}));
    EXPECT_EQ(*w.get<engine::RenderLayers>(zoom), engine::RenderLayers::layer(0));
    EXPECT_EQ(w.get<client::components::GameElement>(zoom), nullptr);

    const Entity minimap = g.one("Minimap Camera");
    const auto& mc = *w.get<engine::Camera>(minimap);
    EXPECT_EQ(mc.order, 1);
    EXPECT_FALSE(mc.viewport.has_value());
    ASSERT_FALSE(mc.target.is_window());
    const auto* image = w.resource<engine::Assets<engine::Image>>().get(mc.target.image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), 256u);
    EXPECT_EQ(image->height(), 256u);
    EXPECT_TRUE(image->is_render_target());
    EXPECT_EQ(area(*w.get<engine::OrthographicProjection>(minimap)), (engine::Vec2{100000, 100000}));
    EXPECT_EQ(*w.get<engine::RenderLayers>(minimap), engine::RenderLayers::layer(1));

    const Entity picture = g.one("Minimap");
    EXPECT_EQ(w.get<engine::Transform>(picture)->translation, (engine::Vec3{512, 232, -800}));
    EXPECT_EQ(w.get<engine::Sprite>(picture)->custom_size, (engine::Vec2{256, 256}));
    EXPECT_EQ(w.get<engine::Sprite>(picture)->image, mc.target.image);
    EXPECT_EQ(*w.get<engine::RenderLayers>(picture), engine::RenderLayers::layer(2));

    const Entity hud = g.one("Hud Camera");
    const auto& hc = *w.get<engine::Camera>(hud);
    EXPECT_EQ(hc.order, 3);
    EXPECT_TRUE(hc.hdr);
    EXPECT_EQ(hc.clear_color.kind, engine::ClearColorConfig::Kind::None);
    EXPECT_EQ(hc.tonemapping, engine::Tonemapping::TonyMcMapface);
    const auto* bloom = w.get<engine::Bloom>(hud);
    ASSERT_NE(bloom, nullptr);
    EXPECT_EQ(bloom->intensity, 0.6f);
    EXPECT_EQ(bloom->prefilter_threshold, 1.0f);
    EXPECT_EQ(bloom->composite_mode, engine::BloomCompositeMode::Additive);
    EXPECT_EQ(bloom->max_mip_dimension, 256u);
    EXPECT_EQ(*w.get<engine::RenderLayers>(hud), engine::RenderLayers::layer(3));

    const Entity background = g.one("Background");
    const auto& nebula = *w.resource<engine::Assets<engine::Image>>().get(w.get<engine::Sprite>(background)->image);
    const auto& bt = *w.get<engine::Transform>(background);
    EXPECT_FLOAT_EQ(bt.scale.x * static_cast<float>(nebula.width()), 100000.0f);
    EXPECT_EQ(bt.translation.z, -1000.0f);
    EXPECT_EQ(*w.get<engine::RenderLayers>(background), engine::RenderLayers::from_layers({0, 1}));

    // The shell's overlay camera stays the default UI camera beside the HUD camera.
    auto ui = w.query<const engine::Camera>(engine::With<client::ecs::camera::UiCamera>{},
                                            engine::With<engine::IsDefaultUiCamera>{});
    EXPECT_EQ(ui.count(), 1u);

    // The extracted frame draws the window cameras in order and the minimap into its image.
    g.frames(1);
    const auto& frame = w.resource<engine::RenderState>().last_frame;
    std::vector<std::int32_t> orders;
    for (const auto& pass : frame.passes) orders.push_back(pass.order);
    EXPECT_EQ(orders, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(frame.passes[1].target.window);
    EXPECT_EQ(frame.passes[1].target.width, 256u);
}

TEST(GameCameras, ResizingFollowsTheWindowOnceAndIgnoresAMinimisedWindow) {
    GameWorld g;
    auto& w = g.world();
    const Entity zoom = g.one("Zoom Camera");
    const Entity picture = g.one("Minimap");
    engine::inject_resize(w, 1000, 1000);
    engine::inject_resize(w, 1000, 1000);
    g.frames(1);
    EXPECT_NEAR(area(*w.get<engine::OrthographicProjection>(zoom)).y, 30000.0f, 0.5f);
    EXPECT_EQ(w.get<engine::Camera>(zoom)->viewport->width, 1000u);
    EXPECT_EQ(w.get<engine::Transform>(picture)->translation, (engine::Vec3{400, 400, -800}));
    EXPECT_EQ(w.get<engine::Sprite>(picture)->custom_size, (engine::Vec2{200, 200}));
    const auto& target = w.get<engine::Camera>(g.one("Minimap Camera"))->target.image;
    EXPECT_EQ(w.resource<engine::Assets<engine::Image>>().get(target)->width(), 200u);

    engine::inject_resize(w, 0, 0);
    g.frames(1);
    EXPECT_EQ(w.get<engine::Transform>(picture)->translation, (engine::Vec3{400, 400, -800}));
    EXPECT_EQ(w.get<engine::Camera>(zoom)->viewport->width, 1000u);

    // A window less high than the minimap: the picture's top edge stays flush with the window's.
    engine::inject_resize(w, 2000, 300);
    g.frames(1);
    EXPECT_EQ(w.get<engine::Transform>(picture)->translation, (engine::Vec3{800, -50, -800}));
}

TEST(GameCameras, LeavingGameRemovesTheViewAndComingBackMakesAFreshOne) {
    GameWorld g;
    auto& w = g.world();
    g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0});
    g.frames(2);
    g.enter(GameState::ShipSelection);
    EXPECT_TRUE(w.query<Entity>(engine::With<ZoomCameraComponent>{}).is_empty());
    EXPECT_TRUE(w.query<Entity>(engine::With<MiniMapCameraComponent>{}).is_empty());
    EXPECT_TRUE(w.query<Entity>(engine::With<client::components::GameElement>{}).is_empty());
    EXPECT_TRUE(g.named("Ship Zoom Label").empty());
    g.enter(GameState::Game);
    EXPECT_EQ(g.named("Zoom Camera").size(), 1u);
    EXPECT_EQ(g.named("Minimap").size(), 1u);
}

TEST(MovementView, TransformsFollowPositionAndHeadingAndTheCameraFollowsTheOwnShip) {
    GameWorld g;
    auto& w = g.world();
    const Entity owner = g.user(1, Faction::Team1);
    const Entity own = g.ship(5, owner, Faction::Team1, {1200, -300}, 90.0f, ShipType::Cruiser, true);
    g.frames(2);
    const auto& t = *w.get<engine::Transform>(own);
    EXPECT_EQ(t.translation.x, 1200.0f);
    EXPECT_EQ(t.translation.y, -300.0f);
    EXPECT_EQ(t.translation.z, -100.0f);
    // Heading 90 is a quarter turn clockwise: +y turns to +x.
    const engine::Vec3 up = t.rotation * engine::Vec3{0, 1, 0};
    EXPECT_NEAR(up.x, 1.0f, 1e-5f);
    EXPECT_NEAR(up.y, 0.0f, 1e-5f);
    const auto& cam = *w.get<engine::Transform>(g.one("Zoom Camera"));
    EXPECT_EQ(cam.translation, (engine::Vec3{1200, -300, 100}));

    w.get_mut<Position>(own)->x = 5000.0f;
    w.get_mut<Direction>(own)->value = 0.0f;
    g.frames(1);
    EXPECT_EQ(w.get<engine::Transform>(own)->rotation, engine::Quat::identity());
    EXPECT_EQ(w.get<engine::Transform>(g.one("Zoom Camera"))->translation.x, 5000.0f);

    // A child with DisableRotation keeps its world offset and stays upright.
    const Entity child = w.spawn(engine::Transform{}, client::components::DisableRotation{{0, 500, 0}});
    w.set_parent(child, own);
    w.get_mut<Direction>(own)->value = 90.0f;
    g.frames(2);
    const auto world_pos = w.get<engine::GlobalTransform>(child)->translation();
    EXPECT_NEAR(world_pos.x, 5000.0f, 1.0f);
    EXPECT_NEAR(world_pos.y, -300.0f + 500.0f * w.get<engine::Transform>(own)->scale.y, 1.0f);
}

TEST(EngineSound, VolumeFollowsTheSpeedAndExactlyOneLivesOnlyWhileInGame) {
    GameWorld g;
    auto& w = g.world();
    const Entity own = g.ship(5, g.user(1, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    auto sounds = [&] {
        std::vector<float> volumes;
        for (auto [base] :
             w.query<const client::components::BaseVolume>(engine::With<client::ecs::game::movement::EngineSound>{})) {
            volumes.push_back(base.value);
        }
        return volumes;
    };
    g.frames(2);
    EXPECT_TRUE(sounds().empty());
    struct Step {
        std::uint8_t percent;
        std::vector<float> volumes;
    };
    for (const Step& s : {Step{100, {0.5f}}, Step{40, {0.2f}}, Step{0, {}}, Step{40, {0.2f}}}) {
        w.get_mut<client::components::VelocityPercent>(own)->value = s.percent;
        g.frames(2);
        EXPECT_EQ(sounds(), s.volumes) << int(s.percent);
    }
    const auto& engine_sound = w.resource<client::assets::audio::AudioAssets>().ship_engine;
    EXPECT_EQ(w.get<engine::AudioPlayer>(g.one("Ship engine"))->source, engine_sound);
    // Leaving Game stops it; a stray second sound is removed so that exactly one plays.
    g.enter(GameState::ShipSelection);
    EXPECT_TRUE(sounds().empty());
    g.enter(GameState::Game);
    const Entity again = g.ship(6, g.user(2, Faction::Team1), Faction::Team1, {0, 0}, 0, ShipType::Scout, true);
    w.get_mut<client::components::VelocityPercent>(again)->value = 60;
    g.frames(2);
    w.spawn(client::ecs::game::movement::EngineSound{}, client::components::BaseVolume{0.9f});
    g.frames(2);
    EXPECT_EQ(sounds(), (std::vector<float>{0.3f}));
}

}  // namespace
