#pragma once
// Sound assets and the decoders that stream them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine {

namespace audio {

// A stream of stereo float frames (interleaved left, right) at a fixed sample rate.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Frames per second of the decoded stream.
    virtual int sample_rate() const = 0;
    // Decodes up to out.size() / 2 frames into out; returns the number of frames, 0 at the end.
    virtual std::size_t read(std::span<float> out) = 0;
    // Goes back to the first frame (used for looping); false when that is not possible.
    virtual bool rewind() = 0;
};

}  // namespace audio

// A sound asset. Short sounds (effects: at most kMaxInMemoryFrames frames) are decoded once,
// when the asset is made, and every play reads the shared samples; longer ones (music) keep the
// encoded MP3 file and are decoded while they play. Any number of streams can play one source at
// once. Cheap to copy (bytes and samples are shared).
class AudioSource {
public:
    // Longest sound held decoded in memory: 20 s at 48 kHz (7.7 MB of stereo float).
    static constexpr std::size_t kMaxInMemoryFrames = 20 * 48000;
    // Largest encoded file tried for in-memory decoding.
    static constexpr std::size_t kMaxInMemoryBytes = 1u << 20;

    // Checks that the bytes are an MP3 stream with a known format; the error says why not.
    static std::variant<AudioSource, std::string> from_mp3(std::vector<std::uint8_t> bytes);

    // Frames per second of the file.
    int sample_rate() const { return sample_rate_; }
    // True when the sound is held decoded (a short effect).
    bool in_memory() const { return samples_ != nullptr; }
    // A new decoder positioned at the first frame.
    std::unique_ptr<audio::Decoder> open_decoder() const;

private:
    AudioSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                std::shared_ptr<const std::vector<float>> samples, int rate)
        : bytes_(std::move(bytes)), samples_(std::move(samples)), sample_rate_(rate) {}
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::shared_ptr<const std::vector<float>> samples_;  // interleaved stereo, or none
    int sample_rate_ = 0;
};

}  // namespace engine
