#include "ecs/music.hpp"

#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/core/commands.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/core/time.hpp>
#include <limits>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <optional>

#include "assets/audio.hpp"
#include "components.hpp"
#include "random.hpp"

namespace client::ecs {

using components::OwnShipEntity;
using model::faction::Faction;
using model::moving::Position;
using model::ship::ShipType;

void check_combat(engine::SystemContext& cx) {
    // Exactly one own ship, whatever components a second one carries.
    if (cx.query<engine::Entity>(engine::With<OwnShipEntity>{}).count() != 1) return;
    auto own = cx.query<engine::Entity, const Faction, const Position, engine::Opt<const AlertStatus>>(
                     engine::With<OwnShipEntity>{})
                   .single();
    if (!own) return;
    const auto [own_entity, own_faction, own_position, alert] = *own;
    const Faction faction = own_faction;
    const Position at = own_position;
    const bool alerted = alert != nullptr;

    std::optional<float> nearest;
    for (auto [e, ship_faction, position] : cx.query<engine::Entity, const Faction, const Position>(
             engine::With<ShipType>{}, engine::Without<OwnShipEntity>{})) {
        if (ship_faction == faction) continue;
        const float dx = position.x - at.x;
        const float dy = position.y - at.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (!nearest || distance < *nearest) nearest = distance;
    }

    if (!alerted && nearest && *nearest < ALERT_RAISE_DISTANCE) {
        cx.commands().entity(own_entity).insert(AlertStatus{});
    } else if (alerted && (!nearest || *nearest >= ALERT_CLEAR_DISTANCE)) {
        cx.commands().entity(own_entity).remove<AlertStatus>();
    }
}

}  // namespace client::ecs

namespace client::ecs::music {

using components::BaseVolume;

void fade_in(engine::SystemContext& cx) {
    const float step = FADE_PER_SECOND * cx.resource<engine::Time<>>().delta_secs();
    for (auto [e, volume] : cx.query<engine::Entity, engine::Mut<BaseVolume>>(engine::With<FadeIn>{})) {
        const float next = volume.read().value + step;
        if (next >= 1.0f) {
            volume->value = 1.0f;
            cx.commands().entity(e).remove<FadeIn>();
        } else {
            volume->value = next;
        }
    }
}

void fade_out(engine::SystemContext& cx) {
    const float step = FADE_PER_SECOND * cx.resource<engine::Time<>>().delta_secs();
    for (auto [e, volume] : cx.query<engine::Entity, engine::Mut<BaseVolume>>(engine::With<FadeOut>{})) {
        if (volume.read().value <= 0.0f) {
            volume->value = 0.0f;
            cx.commands().despawn(e);
        } else {
            volume->value = volume.read().value - step;
        }
    }
}

namespace {

void spawn_background_music(engine::SystemContext& cx, bool calm) {
    const auto& sounds = cx.resource<assets::audio::AudioAssets>();
    const std::uint8_t byte = random_byte(cx.world());
    const std::size_t index = track_index(calm, byte);
    const TrackField field = calm ? CALM_TRACKS.at(index) : COMBAT_TRACKS.at(index);
    const auto& track = sounds.*field;
    engine::PlaybackSettings playback;
    playback.mode = engine::PlaybackMode::Despawn;
    playback.volume = 0.0f;
    const float start = calm ? CALM_START_VOLUME : COMBAT_START_VOLUME;
    cx.commands().spawn(engine::AudioPlayer{track}, playback, components::AudioChannel::Music,
                        BaseVolume{std::max(start, 0.0f)}, engine::Name{"Music"}, BackgroundMusic{calm}, FadeIn{});
}

}  // namespace

void handle_music(engine::SystemContext& cx) {
    const bool alert = !cx.query<const AlertStatus>().is_empty();
    auto players = cx.query<engine::Entity, const BackgroundMusic>(engine::Without<FadeOut>{});
    auto current = players.begin();
    if (current == players.end()) {
        spawn_background_music(cx, true);
        return;
    }
    const auto [entity, music] = *current;
    if (music.calm == alert) {
        // Calm while alerted, or combat while calm: cross-fade to the other set.
        cx.commands().entity(entity).remove<FadeIn>().insert(FadeOut{});
        spawn_background_music(cx, !alert);
    }
}

void MusicPlugin(engine::App& app) {
    using assets::audio::AudioAssets;
    app.add_system<handle_music>(engine::Phase::Update).run_if(engine::resource_exists<AudioAssets>());
    app.add_system<fade_in>(engine::Phase::Update).run_if(engine::resource_exists<AudioAssets>());
    app.add_system<fade_out>(engine::Phase::Update).run_if(engine::resource_exists<AudioAssets>());
    app.add_system<check_combat>(engine::Phase::Update);
}

}  // namespace client::ecs::music
