#pragma once
// A decoder of a constant stereo signal, for exact mixer arithmetic.

#include <algorithm>

#include "engine/audio/audio_source.hpp"

namespace engine::audio::testing {

class ConstDecoder final : public Decoder {
public:
    ConstDecoder(float value, std::size_t frames, int rate = 48000) : value_(value), frames_(frames), rate_(rate) {}
    int sample_rate() const override { return rate_; }
    std::size_t read(std::span<float> out) override {
        std::size_t n = std::min(out.size() / 2, frames_ - pos_);
        std::fill_n(out.begin(), 2 * n, value_);
        pos_ += n;
        return n;
    }
    bool rewind() override {
        pos_ = 0;
        return true;
    }

private:
    float value_;
    std::size_t frames_;
    int rate_;
    std::size_t pos_ = 0;
};

inline std::unique_ptr<Decoder> constant(float value, std::size_t frames, int rate = 48000) {
    return std::make_unique<ConstDecoder>(value, frames, rate);
}

}  // namespace engine::audio::testing
