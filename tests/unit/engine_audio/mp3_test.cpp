#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/audio/audio_source.hpp"

namespace {

using engine::AudioSource;

std::vector<std::uint8_t> file(const char* name) {
    std::ifstream in(std::string(KELVA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

AudioSource load(const char* name) {
    auto r = AudioSource::from_mp3(file(name));
    EXPECT_EQ(r.index(), 0u) << (r.index() ? std::get<1>(r) : "");
    return std::get<0>(std::move(r));
}

// Decodes the whole stream; returns the frames.
std::vector<float> decode_all(engine::audio::Decoder& d) {
    std::vector<float> all, block(2 * 777);
    while (std::size_t n = d.read(block)) all.insert(all.end(), block.begin(), block.begin() + 2 * n);
    return all;
}

TEST(Mp3, DecodesToStereoFloatAtTheFileRate) {
    struct Case {
        const char* file;
        int rate;
        double seconds;
        double tolerance;  // frames; the 44.1 kHz stereo file is gapless to the frame
    };
    for (const Case& c : {Case{"tone.mp3", 44100, 0.5, 0.0}, Case{"mono.mp3", 22050, 0.2, 4 * 576.0}}) {
        SCOPED_TRACE(c.file);
        AudioSource source = load(c.file);
        EXPECT_EQ(source.sample_rate(), c.rate);
        auto decoder = source.open_decoder();
        ASSERT_NE(decoder, nullptr);
        auto pcm = decode_all(*decoder);
        const double frames = static_cast<double>(pcm.size() / 2);
        EXPECT_NEAR(frames, c.seconds * c.rate, c.tolerance);  // encoder delay and padding are cut
        float peak = 0.0f, channel_diff = 0.0f;
        for (std::size_t i = 0; i < pcm.size(); i += 2) {
            peak = std::max(peak, std::abs(pcm[i]));
            channel_diff = std::max(channel_diff, std::abs(pcm[i] - pcm[i + 1]));
        }
        EXPECT_NEAR(peak, 0.5f, 0.05f);
        EXPECT_LT(channel_diff, 0.01f);  // both fixtures carry the same signal on every channel
    }
}

TEST(Mp3, RewindRestartsAndSourcesDecodeIndependently) {
    AudioSource source = load("tone.mp3");
    auto first = source.open_decoder();
    auto second = source.open_decoder();
    auto a = decode_all(*first);
    ASSERT_TRUE(first->rewind());
    auto again = decode_all(*first);
    auto b = decode_all(*second);
    EXPECT_EQ(a, again);
    EXPECT_EQ(a, b);
}

TEST(Mp3, BytesThatAreNotAnMp3AreRejected) {
    std::vector<std::uint8_t> noise(4096);
    std::uint32_t x = 7;
    for (auto& b : noise) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    for (const auto& bytes : {std::vector<std::uint8_t>{}, png, noise}) {
        auto r = AudioSource::from_mp3(bytes);
        ASSERT_EQ(r.index(), 1u) << bytes.size();
        EXPECT_FALSE(std::get<1>(r).empty());
    }
}

}  // namespace
