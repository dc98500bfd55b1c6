#pragma once
// The software mixer: any number of streams summed into one stereo float output, each with its
// own linear volume, pause, mute, speed and looping. Thread-safe: the audio thread mixes while
// the game adds streams and changes their controls.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_source.hpp"

namespace engine::audio {

// Live controls of one playing stream, shared by the stream's owner and the mixer. The mixer
// keeps only a weak reference: when the owner drops its last reference, the stream stops.
struct StreamControl {
    std::atomic<float> volume{1.0f};  // linear gain; negative and NaN are silence, capped at 1e6
    std::atomic<float> speed{1.0f};   // playback rate factor; negative and NaN hold, capped at 64
    std::atomic<bool> paused{false};
    std::atomic<bool> muted{false};
    std::atomic<bool> finished{false};            // set by the mixer when a non-looping stream has ended
    std::atomic<std::uint64_t> frames_played{0};  // output frames mixed while not paused
};

// How a new stream starts.
struct StreamSettings {
    bool looping = false;
    float volume = 1.0f;
    float speed = 1.0f;
    bool paused = false;
    bool muted = false;
    // An effect voice: at most max_effect_voices() of them play at once (see mix()).
    bool effect = false;
};

class Mixer {
public:
    // A mixer producing `sample_rate` frames per second.
    explicit Mixer(int sample_rate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    // Output frames per second.
    int sample_rate() const { return sample_rate_; }
    // Starts a stream over the decoder; the returned control keeps it alive.
    std::shared_ptr<StreamControl> play(std::unique_ptr<Decoder> decoder, const StreamSettings& settings);
    // Overwrites out (interleaved stereo) with the sum of all streams, clamped to [-1, 1] (a NaN
    // sum is silence); drops streams that ended or whose control was released. When more effect
    // voices play than the bound, the quietest (muted and paused count as silent; among equals
    // the oldest) end first, finished as if played out.
    void mix(std::span<float> out);
    // The bound on effect voices playing at once (default 32, at least 1).
    std::size_t max_effect_voices() const;
    void set_max_effect_voices(std::size_t n);
    // Streams still held by the mixer.
    std::size_t stream_count() const;

private:
    struct Stream;
    int sample_rate_;
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::size_t max_effect_voices_ = 32;
    void drop_quietest_effects();
};

}  // namespace engine::audio
