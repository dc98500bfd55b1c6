#include "ecs/game/torpedo.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <model/torpedo.hpp>
#include <random>

#include "assets/audio.hpp"
#include "assets/texture.hpp"
#include "components.hpp"
#include "ecs/animation.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/view.hpp"
#include "game_state.hpp"

namespace client::ecs::game::torpedo {

using engine::Entity;
using game_state::GameState;
using model::moving::Position;

namespace {

constexpr float kSoundRange = 12000.0f;
constexpr float kCellSeconds = 0.05f;

std::uint64_t random_start_cell() {
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::uint64_t>(0, 18)(generator);
}

}  // namespace

void spawn_torpedos(engine::SystemContext& cx) {
    auto torpedos = cx.query<Entity, const model::torpedo::Torpedo, const Position, const model::faction::Faction>(
        engine::Without<engine::Visibility>{});
    if (torpedos.is_empty()) return;
    const auto* textures = cx.get_resource<assets::texture::TextureAssets>();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!textures || !theme) return;
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto& world = cx.world();
    auto commands = cx.commands();
    for (auto [e, torpedo, position, faction] : torpedos) {
        engine::log::debug("Spawning Torpedo entity");
        engine::Sprite sprite = engine::Sprite::from_atlas_image(textures->torpedo_sheet,
                                                                 engine::TextureAtlas{textures->torpedo_layout, 0});
        sprite.color = view::faction_color(*theme, faction);
        animation::Animation flying;
        flying.timer = engine::Timer::from_seconds(kCellSeconds, engine::TimerMode::Repeating);
        flying.current = random_start_cell();
        flying.first = 0;
        flying.last = LAST_FLYING_CELL;
        flying.looping = true;
        commands.entity(e).insert(
            components::GameElement{}, sprite,
            engine::Transform::from_xyz(position.x, position.y, -50.0f).with_scale({2.0f, 2.0f, 1.0f}),
            engine::Visibility::Visible, engine::RenderLayers::layer(ZOOM_LAYER), flying);
        if (audio && torpedo.status == model::torpedo::TorpedoStatus::Armed) {
            view::play_in_range(world, commands, audio->laser_ricochet, position, kSoundRange);
        }
    }
}

void explosion_animation(engine::SystemContext& cx) {
    const auto* textures = cx.get_resource<assets::texture::TextureAssets>();
    const auto* layouts = cx.get_resource<engine::Assets<engine::TextureAtlasLayout>>();
    const engine::TextureAtlasLayout* layout = textures && layouts ? layouts->get(textures->torpedo_layout) : nullptr;
    if (!layout) {
        engine::log::warn("Failed to find torpedo explosion texture atlas layout");
        return;
    }
    const std::uint64_t last = layout->len() > 0 ? layout->len() - 1 : 0;
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto& world = cx.world();
    auto commands = cx.commands();
    for (auto [destroyed, position, sprite, anim] :
         cx.query<const components::Destroyed, const Position, engine::Mut<engine::Sprite>,
                  engine::Mut<animation::Animation>>(engine::Added<components::Destroyed>{})) {
        if (sprite.read().texture_atlas.layout) sprite->texture_atlas.index = FIRST_EXPLOSION_CELL;
        animation::Animation explosion;
        explosion.timer = engine::Timer::from_seconds(kCellSeconds, engine::TimerMode::Repeating);
        explosion.current = FIRST_EXPLOSION_CELL;
        explosion.first = FIRST_EXPLOSION_CELL;
        explosion.last = last;
        explosion.looping = false;
        *anim = explosion;
        if (audio) view::play_in_range(world, commands, audio->explosion, position, kSoundRange);
    }
}

void TorpedoPlugin(engine::App& app) {
    app.add_systems<spawn_torpedos, explosion_animation>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::torpedo
