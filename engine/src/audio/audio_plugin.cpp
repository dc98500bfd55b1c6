#include "engine/audio/audio.hpp"
#include "engine/core/asset_loader.hpp"
#include "engine/core/log.hpp"
#include "engine/core/query.hpp"
#include "engine/core/schedule.hpp"
#include "engine/core/system.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {

// Marks a player whose playback has started, so that removing its sink stops it for good
// instead of starting it again.
struct AudioStarted {};

// Despawns players whose sound ended with PlaybackMode::Despawn.
void despawn_finished_audio(SystemContext& cx) {
    for (auto [e, sink, settings] : cx.query<Entity, const AudioSink, Opt<const PlaybackSettings>>()) {
        if (sink.empty() && settings && settings->mode == PlaybackMode::Despawn) cx.commands().despawn(e);
    }
}

// Starts players whose source is loaded and inserts their sinks.
void play_queued_audio(SystemContext& cx) {
    const auto* output = cx.get_resource<AudioOutput>();
    const auto* sources = cx.get_resource<Assets<AudioSource>>();
    if (!output || !output->device || !sources) return;
    for (auto [e, player, settings] : cx.query<Entity, const AudioPlayer, Opt<const PlaybackSettings>>(
             Without<AudioSink>{}, Without<AudioStarted>{})) {
        const AudioSource* source = sources->get(player.source);
        if (!source) continue;  // still loading (or failed: the asset server logged it)
        const PlaybackSettings s = settings ? *settings : PlaybackSettings{};
        auto control = output->device->mixer().play(
            source->open_decoder(),
            audio::StreamSettings{.looping = s.mode == PlaybackMode::Loop,
                                  .volume = s.volume,
                                  .speed = s.speed,
                                  .paused = s.paused,
                                  .muted = s.muted,
                                  .effect = source->in_memory() && s.mode != PlaybackMode::Loop});
        cx.commands().entity(e).insert(AudioSink(std::move(control)), AudioStarted{});
    }
}

// Moves a null device on by the frame's game time.
void advance_audio_clock(SystemContext& cx) {
    const auto* output = cx.get_resource<AudioOutput>();
    if (!output || !output->device) return;
    output->device->advance(static_cast<float>(cx.resource<Time<>>().delta_secs()));
}

}  // namespace

void register_mp3_loader(App& app) {
    register_asset_loader<AudioSource>(
        app, {"mp3"},
        [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<AudioSource, std::string> {
            auto source = AudioSource::from_mp3(std::move(bytes));
            if (auto* err = std::get_if<std::string>(&source)) return std::move(*err);
            return std::get<0>(std::move(source));
        });
}

void AudioPlugin::build(App& app) {
    add_assets<AudioSource>(app);
    register_mp3_loader(app);
    std::shared_ptr<audio::AudioDevice> dev;
    if (device_ == Device::Sdl) {
        std::string error;
        dev = audio::open_sdl_audio_device(&error);
        if (!dev) log::warn("No audio output ({}); sounds play silently", error);
    }
    if (!dev) dev = std::make_shared<audio::NullAudioDevice>();
    app.insert_resource(AudioOutput{std::move(dev)});
    app.add_systems<despawn_finished_audio, play_queued_audio>(Phase::PostUpdate).chain();
    app.add_system<advance_audio_clock>(Phase::Last);
}

}  // namespace engine
