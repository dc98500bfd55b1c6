#include "ecs/game/camera.hpp"

#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/bloom.hpp>
#include <engine/render/image.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/window.hpp>
#include <vector>

#include "assets/texture.hpp"
#include "components.hpp"
#include "fatal.hpp"
#include "game_state.hpp"

namespace client::ecs::game::camera {

using game_state::GameState;

namespace {

constexpr float kNear = 0.0f;
constexpr float kFar = 1500.0f;
constexpr float kPictureZ = -800.0f;

engine::OrthographicProjection fixed_projection(float width, float height) {
    engine::OrthographicProjection p;
    p.near_plane = kNear;
    p.far_plane = kFar;
    p.viewport_origin = {0.5f, 0.5f};
    p.scaling_mode = engine::ScalingMode::fixed(width, height);
    p.scale = 1.0f;
    return p;
}

engine::Viewport whole_window(std::uint32_t w, std::uint32_t h) {
    return engine::Viewport{0, 0, w, h, 0.0f, 1.0f};
}

std::optional<engine::Window> primary_window(engine::SystemContext& cx) {
    auto q = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{});
    auto single = q.single();
    if (!single) return std::nullopt;
    return std::get<0>(*single);
}

}  // namespace

std::uint32_t minimap_side(std::uint32_t physical_width) {
    return static_cast<std::uint32_t>(static_cast<float>(physical_width) * 20.0f / 100.0f);
}

engine::OrthographicProjection zoom_projection(std::uint32_t physical_width, std::uint32_t physical_height) {
    const float w = static_cast<float>(physical_width);
    const float h = static_cast<float>(physical_height);
    const float k = 100000.0f / w * 0.3f;
    return fixed_projection(k * w, k * h);
}

engine::OrthographicProjection minimap_projection() {
    return fixed_projection(MINIMAP_WORLD_SIZE, MINIMAP_WORLD_SIZE);
}

engine::Vec2 minimap_picture_center(std::uint32_t physical_width, std::uint32_t physical_height, float scale_factor) {
    const auto s = static_cast<std::int64_t>(minimap_side(physical_width));
    const std::int64_t x = static_cast<std::int64_t>(physical_width / 2) - s / 2;
    const std::int64_t y = static_cast<std::int64_t>(physical_height / 2) - s / 2;
    return {static_cast<float>(x) / scale_factor, static_cast<float>(y) / scale_factor};
}

void spawn_game_camera(engine::SystemContext& cx) {
    engine::log::info("Spawning game camera");
    auto window = primary_window(cx);
    if (!window) fatal("No primary window for the game camera");
    const std::uint32_t w = window->physical_width();
    const std::uint32_t h = window->physical_height();
    const float f = window->scale_factor();
    const std::uint32_t s = minimap_side(w);
    if (s == 0) {
        engine::log::warn("Failed to create minimap image");
        return;
    }
    auto images = cx.resource_mut<engine::Assets<engine::Image>>();
    const auto minimap_image = images->add(engine::Image::render_target(s, s));

    auto commands = cx.commands();
    const engine::ClearColorConfig clear = engine::ClearColorConfig::default_color();

    engine::Camera zoom;
    zoom.order = 0;
    zoom.viewport = whole_window(w, h);
    zoom.clear_color = clear;
    zoom.msaa_samples = 4;
    commands.spawn(engine::Name{"Zoom Camera"}, engine::Camera2d{}, zoom, zoom_projection(w, h),
                   engine::Transform::from_xyz(0.0f, 0.0f, 100.0f), engine::RenderLayers::layer(ZOOM_LAYER),
                   ZoomCameraComponent{});

    engine::Camera minimap;
    minimap.order = 1;
    minimap.target = engine::RenderTarget::to_image(minimap_image);
    minimap.clear_color = clear;
    minimap.msaa_samples = 4;
    commands.spawn(engine::Name{"Minimap Camera"}, engine::Camera2d{}, minimap, minimap_projection(),
                   engine::Transform{}, engine::RenderLayers::layer(MINIMAP_LAYER), MiniMapCameraComponent{},
                   components::GameElement{});

    engine::Sprite picture = engine::Sprite::from_image(minimap_image);
    picture.custom_size = engine::Vec2{static_cast<float>(s) / f, static_cast<float>(s) / f};
    const engine::Vec2 at = minimap_picture_center(w, h, f);
    commands.spawn(engine::Name{"Minimap"}, picture, engine::Transform::from_xyz(at.x, at.y, kPictureZ),
                   engine::RenderLayers::layer(OVERLAY_LAYER), MiniMapComponent{}, components::GameElement{});

    engine::Camera hud;
    hud.order = 3;
    hud.hdr = true;
    hud.clear_color = engine::ClearColorConfig::none();
    hud.tonemapping = engine::Tonemapping::TonyMcMapface;
    hud.msaa_samples = 4;
    engine::Bloom bloom;
    bloom.intensity = 0.6f;
    bloom.low_frequency_boost = 0.0f;
    bloom.low_frequency_boost_curvature = 0.0f;
    bloom.high_pass_frequency = 0.25f;
    bloom.prefilter_threshold = 1.0f;
    bloom.prefilter_threshold_softness = 0.2f;
    bloom.composite_mode = engine::BloomCompositeMode::Additive;
    bloom.max_mip_dimension = 256;
    bloom.scale = {1.0f, 1.0f};
    commands.spawn(engine::Name{"Hud Camera"}, engine::Camera2d{}, hud, engine::OrthographicProjection{}, bloom,
                   engine::Transform{}, engine::RenderLayers::layer(HUD_LAYER), components::GameElement{});

    const auto& textures = cx.resource<assets::texture::TextureAssets>();
    float nw = 4096.0f, nh = 4096.0f;
    if (const engine::Image* nebula = images.read().get(textures.nebula)) {
        nw = static_cast<float>(nebula->width());
        nh = static_cast<float>(nebula->height());
    }
    commands.spawn(engine::Name{"Background"}, engine::Sprite::from_image(textures.nebula),
                   engine::Transform::from_xyz(0.0f, 0.0f, -1000.0f)
                       .with_scale({MINIMAP_WORLD_SIZE / nw, MINIMAP_WORLD_SIZE / nh, 1.0f}),
                   engine::Visibility::Visible, engine::RenderLayers::from_layers({ZOOM_LAYER, MINIMAP_LAYER}),
                   components::GameElement{});
}

void despawn_game_camera(engine::SystemContext& cx) {
    std::vector<engine::Entity> doomed;
    for (auto [e] : cx.query<engine::Entity>(engine::With<components::GameElement>{})) doomed.push_back(e);
    for (auto [e] : cx.query<engine::Entity>(engine::With<ZoomCameraComponent>{})) doomed.push_back(e);
    for (auto [e] : cx.query<engine::Entity>(engine::With<MiniMapCameraComponent>{})) doomed.push_back(e);
    auto commands = cx.commands();
    for (auto e : doomed) commands.despawn(e);
}

bool window_resized(engine::SystemContext& cx) {
    return !cx.read<engine::WindowResized>().empty();
}

void resize_zoom(engine::SystemContext& cx) {
    auto window = primary_window(cx);
    if (!window || window->physical_width() == 0 || window->physical_height() == 0) return;
    auto q = cx.query<engine::Mut<engine::Camera>, engine::Mut<engine::OrthographicProjection>>(
        engine::With<ZoomCameraComponent>{});
    auto single = q.single();
    if (!single) return;
    auto [camera, projection] = *single;
    const std::uint32_t w = window->physical_width(), h = window->physical_height();
    *projection = zoom_projection(w, h);
    camera->viewport = whole_window(w, h);
}

void resize_minimap(engine::SystemContext& cx) {
    auto window = primary_window(cx);
    if (!window || window->physical_width() == 0 || window->physical_height() == 0) return;
    const std::uint32_t w = window->physical_width(), h = window->physical_height();
    const std::uint32_t s = minimap_side(w);
    {
        auto q = cx.query<const engine::Camera, engine::Mut<engine::OrthographicProjection>>(
            engine::With<MiniMapCameraComponent>{});
        if (auto single = q.single()) {
            auto [camera, projection] = *single;
            *projection = minimap_projection();
            if (camera.target.image) {
                auto images = cx.resource_mut<engine::Assets<engine::Image>>();
                if (engine::Image* image = images.bypass_change_detection().get_mut(camera.target.image)) {
                    image->resize(s, s);
                }
            }
        }
    }
    auto q = cx.query<engine::Mut<engine::Transform>, engine::Mut<engine::Sprite>>(engine::With<MiniMapComponent>{});
    if (auto single = q.single()) {
        auto [transform, sprite] = *single;
        const float f = window->scale_factor();
        const engine::Vec2 at = minimap_picture_center(w, h, f);
        transform->translation = {at.x, at.y, kPictureZ};
        sprite->custom_size = engine::Vec2{static_cast<float>(s) / f, static_cast<float>(s) / f};
    }
}

void GameCameraPlugin(engine::App& app) {
    app.on_enter<spawn_game_camera>(GameState::Game);
    app.on_exit<despawn_game_camera>(GameState::Game);
    const engine::Condition resized(window_resized, "window_resized");
    app.add_systems<resize_zoom, resize_minimap>(engine::Phase::Update).run_if(resized);
}

}  // namespace client::ecs::game::camera
