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

// A sound asset: the complete encoded MP3 file, decoded while it plays, so that any number of
// streams can play the same source at once. Cheap to copy (the bytes are shared).
class AudioSource {
public:
    // Checks that the bytes are an MP3 stream with a known format; the error says why not.
    static std::variant<AudioSource, std::string> from_mp3(std::vector<std::uint8_t> bytes);

    // Frames per second of the file.
    int sample_rate() const { return sample_rate_; }
    // A new decoder positioned at the first frame.
    std::unique_ptr<audio::Decoder> open_decoder() const;

private:
    AudioSource(std::shared_ptr<const std::vector<std::uint8_t>> bytes, int rate)
        : bytes_(std::move(bytes)), sample_rate_(rate) {}
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    int sample_rate_ = 0;
};

}  // namespace engine
