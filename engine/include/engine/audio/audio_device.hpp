#pragma once
// Audio output devices: each owns a Mixer and feeds its output somewhere. The SDL device mixes on
// SDL's audio thread; the null device mixes only when advanced, by the game clock.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/mixer.hpp"

namespace engine::audio {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // The mixer whose output this device plays.
    virtual Mixer& mixer() = 0;
    // Moves playback on by `seconds` of game time; only the null device uses it.
    virtual void advance(float seconds) { (void)seconds; }
};

// Plays nothing; advance() mixes exactly the frames that `seconds` cover (the fraction is carried
// over) and keeps the last mixed block for inspection.
class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int sample_rate = 48000) : mixer_(sample_rate) {}
    Mixer& mixer() override { return mixer_; }
    void advance(float seconds) override;
    // The interleaved stereo output of the last advance() (empty before the first).
    std::span<const float> last_block() const { return last_; }

private:
    Mixer mixer_;
    double pending_ = 0.0;  // frames owed but not yet mixed (fraction of one)
    std::vector<float> last_;
};

// Opens the default SDL audio output (stereo float at 48000 Hz where possible) and starts it.
// Returns nullptr with the reason in `error` when SDL has no usable audio device.
std::unique_ptr<AudioDevice> open_sdl_audio_device(std::string* error = nullptr);

}  // namespace engine::audio
