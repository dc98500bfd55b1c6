#include "sound.hpp"

#include <algorithm>
#include <cmath>

#include "components.hpp"

namespace client {

void play_sound(engine::Commands commands, const engine::Handle<engine::AudioSource>& sound, float volume) {
    engine::PlaybackSettings playback;
    playback.mode = engine::PlaybackMode::Despawn;
    playback.volume = 0.0f;
    const float base = std::isnan(volume) ? 0.0f : std::max(volume, 0.0f);
    commands.spawn(engine::AudioPlayer{sound}, playback, components::AudioChannel::Effects,
                   components::BaseVolume{base});
}

}  // namespace client
