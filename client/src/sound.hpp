#pragma once
// The one-shot effect player used by every feature.

#include <engine/audio/audio.hpp>
#include <engine/core/commands.hpp>

namespace client {

// Plays a sound once on the effects channel at base volume max(volume, 0) (NaN gives 0); the
// entity removes itself when the sound ends. The sink starts silent until the volume update.
void play_sound(engine::Commands commands, const engine::Handle<engine::AudioSource>& sound, float volume);

}  // namespace client
