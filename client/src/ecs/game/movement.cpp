#include "ecs/game/movement.hpp"

#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/core/hierarchy.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/transform.hpp>
#include <model/moving.hpp>
#include <unordered_map>
#include <vector>

#include "assets/audio.hpp"
#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "game_state.hpp"

namespace client::ecs::game::movement {

using components::DisableRotation;
using game_state::GameState;
using model::moving::Direction;
using model::moving::Position;

constexpr float kDegToRad = 0.017453292f;

engine::Quat heading_rotation(float heading_degrees) {
    if (!std::isfinite(heading_degrees)) return engine::Quat::identity();
    const float a = -(heading_degrees * kDegToRad);
    return {0.0f, 0.0f, std::sin(a / 2.0f), std::cos(a / 2.0f)};
}

void update_transform(engine::SystemContext& cx) {
    engine::log::trace("Update transform from positions");
    std::unordered_map<std::uint64_t, engine::Quat> rotations;
    const bool upright_children = !cx.query<engine::Entity>(engine::With<DisableRotation>{}).is_empty();
    for (auto [e, position, direction, transform] :
         cx.query<engine::Entity, const Position, const Direction, engine::Mut<engine::Transform>>(
             engine::Without<DisableRotation>{})) {
        const engine::Quat q = heading_rotation(direction.value);
        const engine::Transform& t = transform.read();
        if (t.translation.x != position.x || t.translation.y != position.y || t.rotation != q) {
            transform->translation.x = position.x;
            transform->translation.y = position.y;
            transform->rotation = q;
        }
        if (upright_children) rotations.emplace(e.to_bits(), q);
    }
    if (!upright_children) return;
    for (auto [parent, transform, upright] :
         cx.query<const engine::Parent, engine::Mut<engine::Transform>, const DisableRotation>()) {
        auto it = rotations.find(parent.entity.to_bits());
        if (it == rotations.end()) continue;
        const engine::Quat inverse = it->second.conjugate();
        transform->rotation = inverse;
        transform->translation = inverse * engine::Vec3{upright.offset[0], upright.offset[1], upright.offset[2]};
    }
}

void update_engine_sound(engine::SystemContext& cx) {
    auto own = cx.query<const components::VelocityPercent>(engine::With<components::OwnShipEntity>{}).single();
    std::vector<engine::Entity> sounds;
    for (auto [e] : cx.query<engine::Entity>(engine::With<EngineSound>{})) sounds.push_back(e);
    auto commands = cx.commands();
    if (!own) {
        for (auto e : sounds) commands.despawn(e);
        return;
    }
    const std::uint8_t v = std::get<0>(*own).value;
    if (v == 0) {
        for (auto e : sounds) commands.despawn(e);
        return;
    }
    const float volume = static_cast<float>(v) / 200.0f;
    if (sounds.empty()) {
        const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
        if (!audio) return;
        engine::PlaybackSettings playback;
        playback.mode = engine::PlaybackMode::Loop;
        playback.volume = 0.0f;
        commands.spawn(engine::AudioPlayer{audio->ship_engine}, playback, components::AudioChannel::Effects,
                       components::BaseVolume{volume}, engine::Name{"Ship engine"}, EngineSound{});
        return;
    }
    // Exactly one plays: extras (from an earlier visit) are removed.
    for (std::size_t i = 1; i < sounds.size(); ++i) commands.despawn(sounds[i]);
    if (auto base = cx.world().get_mut<components::BaseVolume>(sounds.front())) {
        if (base.read().value != volume) base->value = volume;
    }
}

void update_zoom_camera_position(engine::SystemContext& cx) {
    engine::log::trace("Update zoom camera position");
    auto ship = cx.query<const components::OwnShipEntity, const engine::Transform>().single();
    if (!ship) return;
    const engine::Vec3 at = std::get<1>(*ship).translation;
    auto camera = cx.query<const ZoomCameraComponent, engine::Mut<engine::Transform>>().single();
    if (!camera) return;
    auto& transform = std::get<1>(*camera);
    if (transform.read().translation.x != at.x || transform.read().translation.y != at.y) {
        transform->translation.x = at.x;
        transform->translation.y = at.y;
    }
}

void despawn_engine_sound(engine::SystemContext& cx) {
    for (auto [e] : cx.query<engine::Entity>(engine::With<EngineSound>{})) cx.commands().despawn(e);
}

void ClientMovementPlugin(engine::App& app) {
    const auto in_game = game_state::run_in_game_state(GameState::Game);
    app.add_system<update_transform>(engine::Phase::Update).run_if(in_game);
    app.add_system<update_engine_sound>(engine::Phase::Update).run_if(in_game);
    app.add_system<update_zoom_camera_position>(engine::Phase::Update).run_if(in_game).after(update_transform);
    app.on_exit<despawn_engine_sound>(GameState::Game);
}

}  // namespace client::ecs::game::movement
