#pragma once
// Sound volumes: each playing sound's sink gets its base volume times the user's channel volume.

#include <engine/core/app.hpp>

#include "../settings.hpp"  // client/src/settings.hpp; the bare name is ecs/settings.hpp here
#include "components.hpp"

namespace client::ecs::audio {

// max(base * channel volume, 0); NaN gives 0.
float effective_volume(float base, components::AudioChannel channel, const ::client::settings::Settings& settings);

// Last phase, every frame: writes the effective volume into the sink of every sound whose
// BaseVolume changed or whose sink appeared since the last run, and of every sound when Settings changed.
void apply_volume(engine::SystemContext& cx);

void AudioVolumePlugin(engine::App& app);

}  // namespace client::ecs::audio
