#pragma once
// Background music: a calm track while the own ship is out of danger, a combat track while an
// enemy ship is near, cross-faded when the situation changes.

#include <array>
#include <cstdint>
#include <engine/core/app.hpp>

#include "assets/audio.hpp"

namespace client::ecs {

// On the own ship while an enemy ship is near.
struct AlertStatus {};

// Enemy distance below which the alert is raised, world units.
inline constexpr float ALERT_RAISE_DISTANCE = 9000.0f;
// Enemy distance from which a raised alert is lowered again.
inline constexpr float ALERT_CLEAR_DISTANCE = 12000.0f;

// Update phase, every frame: raises AlertStatus on the single own ship when the nearest ship of
// another faction is closer than 9000, lowers it when none is left or the nearest is 12000 or more away.
void check_combat(engine::SystemContext& cx);

}  // namespace client::ecs

namespace client::ecs::music {

// On a music player: whether its track came from the calm set.
struct BackgroundMusic {
    bool calm = true;
};
// The player's base volume is rising to 1.0.
struct FadeIn {};
// The player's base volume is falling toward its removal.
struct FadeOut {};

// Base volume change per second of a fade.
inline constexpr float FADE_PER_SECOND = 0.5f;
// Start volumes of a calm and a combat track.
inline constexpr float CALM_START_VOLUME = 0.2f;
inline constexpr float COMBAT_START_VOLUME = 1.0f;

using client::assets::audio::AudioAssets;
using TrackField = client::assets::audio::SoundHandle AudioAssets::*;
// The calm tracks, played while the own ship is out of danger.
inline constexpr std::array<TrackField, 5> CALM_TRACKS = {&AudioAssets::silent_horizons, &AudioAssets::endless_voyage,
                                                          &AudioAssets::celestial_drift_2, &AudioAssets::ethereal_void,
                                                          &AudioAssets::celestial_drift_3};
// The combat tracks, played while an enemy ship is near.
inline constexpr std::array<TrackField, 2> COMBAT_TRACKS = {&AudioAssets::galactic_conquest,
                                                            &AudioAssets::beyond_the_stars};

// Index into the calm set (5 tracks) or the combat set (2 tracks) for a random byte.
constexpr std::size_t track_index(bool calm, std::uint8_t random_byte) {
    return random_byte % (calm ? CALM_TRACKS.size() : COMBAT_TRACKS.size());
}

// Update phase, while AudioAssets exists: starts a calm track when no music plays, and
// cross-fades to the other set when the alert state and the playing set disagree.
void handle_music(engine::SystemContext& cx);

// Adds handle_music, fade_in and fade_out (while AudioAssets exists) and check_combat.
void MusicPlugin(engine::App& app);

// Update phase, while AudioAssets exists: every FadeIn player gains 0.5 per second up to 1.0, then
// loses FadeIn.
void fade_in(engine::SystemContext& cx);
// Update phase, while AudioAssets exists: every FadeOut player loses 0.5 per second; one at 0 or
// below is set to 0 and despawned.
void fade_out(engine::SystemContext& cx);

}  // namespace client::ecs::music
