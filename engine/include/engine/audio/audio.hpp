#pragma once
// Sounds as entities. Spawn an entity with an AudioPlayer (and optionally PlaybackSettings); once
// its source is loaded, playback starts in the post-update phase and an AudioSink component
// appears, through which volume, pause, mute and speed are changed while it plays. Despawning the
// entity (or removing its sink) stops the sound. With PlaybackMode::Despawn the entity despawns
// itself after the sound has ended.

#include <cstdint>
#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/app.hpp"
#include "engine/core/asset.hpp"

namespace engine {

// What happens when the end of the sound is reached.
enum class PlaybackMode : std::uint8_t {
    Once,     // stop; the entity and its (now empty) sink stay
    Loop,     // start again from the beginning
    Despawn,  // despawn the entity
};

// How a player starts (a component next to AudioPlayer; defaults apply without it).
struct PlaybackSettings {
    PlaybackMode mode = PlaybackMode::Once;
    float volume = 1.0f;  // initial linear sink volume
    float speed = 1.0f;
    bool paused = false;
    bool muted = false;
};

// Plays an audio source (a component).
struct AudioPlayer {
    Handle<AudioSource> source;
};

// The playing sound of an entity (a component added when playback starts).
class AudioSink {
public:
    explicit AudioSink(std::shared_ptr<audio::StreamControl> control) : control_(std::move(control)) {}

    // Linear volume (1.0 is the file's own loudness); negative and NaN play as silence.
    float volume() const { return control_->volume; }
    void set_volume(float v) { control_->volume = v; }
    float speed() const { return control_->speed; }
    void set_speed(float s) { control_->speed = s; }
    bool is_paused() const { return control_->paused; }
    void pause() { control_->paused = true; }
    void play() { control_->paused = false; }
    bool is_muted() const { return control_->muted; }
    void mute() { control_->muted = true; }
    void unmute() { control_->muted = false; }
    // True once a non-looping sound has played to its end.
    bool empty() const { return control_->finished; }
    // Output frames played so far.
    std::uint64_t frames_played() const { return control_->frames_played; }

private:
    std::shared_ptr<audio::StreamControl> control_;
};

// The audio output in use (a resource).
struct AudioOutput {
    std::shared_ptr<audio::AudioDevice> device;
};

class AudioPlugin : public Plugin {
public:
    enum class Device : std::uint8_t {
        Sdl,   // the default SDL output; the null device when SDL has none
        Null,  // no output: playback advances with the game clock (headless runs and tests)
    };
    explicit AudioPlugin(Device device = Device::Sdl) : device_(device) {}

    // Registers Assets<AudioSource> with the MP3 loader, AudioOutput, and the systems that start
    // players, despawn finished ones (post-update) and advance a null device by the frame's game
    // time (last).
    void build(App& app) override;

private:
    Device device_;
};

// Registers the "mp3" asset loader of AudioSource (AudioPlugin calls it).
void register_mp3_loader(App& app);

}  // namespace engine
