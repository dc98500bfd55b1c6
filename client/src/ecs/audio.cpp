#include "ecs/audio.hpp"

#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/core/query.hpp>

namespace client::ecs::audio {

using components::AudioChannel;
using components::BaseVolume;

float effective_volume(float base, AudioChannel channel, const ::client::settings::Settings& settings) {
    const float factor = channel == AudioChannel::Music ? settings.music : settings.effects;
    const float volume = base * factor;
    if (std::isnan(volume) || volume < 0.0f) return 0.0f;
    return volume;
}

void apply_volume(engine::SystemContext& cx) {
    const auto* current = cx.get_resource<settings::Settings>();
    if (current == nullptr) return;
    const settings::Settings values = *current;
    const bool all = cx.resource_changed<settings::Settings>();
    // The sink twice: its added tick, and write access to its volume.
    for (auto [channel, base, sink_ticks, sink] :
         cx.query<const AudioChannel, engine::Ref<BaseVolume>, engine::Ref<engine::AudioSink>,
                  engine::Mut<engine::AudioSink>>()) {
        if (!all && !base.is_changed() && !sink_ticks.is_added()) continue;
        sink.bypass_change_detection().set_volume(effective_volume(base->value, channel, values));
    }
}

void AudioVolumePlugin(engine::App& app) {
    app.add_system<apply_volume>(engine::Phase::Last);
}

}  // namespace client::ecs::audio
