#include "engine/audio/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "test_decoder.hpp"

namespace {

using engine::audio::Mixer;
using engine::audio::StreamSettings;
using engine::audio::testing::constant;

std::vector<float> mix(Mixer& m, std::size_t frames) {
    std::vector<float> out(2 * frames, 123.0f);
    m.mix(out);
    return out;
}

TEST(Mixer, OutputIsTheClampedSumOfVolumeTimesSignal) {
    struct Case {
        std::vector<std::pair<float, float>> streams;  // (signal, volume)
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {{}, 0.0f},
        {{{0.5f, 1.0f}}, 0.5f},
        {{{0.5f, 0.25f}}, 0.125f},
        {{{0.5f, 0.0f}}, 0.0f},
        {{{0.5f, -1.0f}}, 0.0f},
        {{{0.5f, nan}}, 0.0f},
        {{{0.25f, 1.0f}, {0.5f, 1.0f}}, 0.75f},  // two music tracks during a cross-fade
        {{{0.5f, 0.5f}, {0.5f, 1.5f}}, 1.0f},
        {{{0.8f, 1.0f}, {0.8f, 1.0f}}, 1.0f},  // clamped
        {{{-0.8f, 1.0f}, {-0.8f, 1.0f}}, -1.0f},
    };
    for (const auto& c : cases) {
        Mixer m(48000);
        std::vector<std::shared_ptr<engine::audio::StreamControl>> controls;
        for (auto [signal, volume] : c.streams) {
            controls.push_back(m.play(constant(signal, 48000), StreamSettings{.volume = volume}));
        }
        for (float v : mix(m, 256)) ASSERT_FLOAT_EQ(v, c.expected);
    }
}

TEST(Mixer, VolumeChangeAppliesToTheNextBlock) {
    Mixer m(48000);
    auto c = m.play(constant(0.5f, 48000), StreamSettings{.volume = 0.0f});
    EXPECT_EQ(mix(m, 64)[0], 0.0f);
    c->volume = 0.5f;
    EXPECT_FLOAT_EQ(mix(m, 64)[0], 0.25f);
    c->muted = true;
    EXPECT_EQ(mix(m, 64)[0], 0.0f);
    c->muted = false;
    EXPECT_FLOAT_EQ(mix(m, 64)[0], 0.25f);
}

TEST(Mixer, OnceStreamFinishesAfterItsFramesLoopingStreamDoesNot) {
    Mixer m(48000);
    auto once = m.play(constant(0.5f, 1000), StreamSettings{});
    auto loop = m.play(constant(0.25f, 1000), StreamSettings{.looping = true});
    auto out = mix(m, 990);
    EXPECT_FLOAT_EQ(out.back(), 0.75f);
    EXPECT_FALSE(once->finished);
    out = mix(m, 100);
    EXPECT_TRUE(once->finished);
    EXPECT_FLOAT_EQ(out.back(), 0.25f);  // only the looping stream is left
    EXPECT_EQ(m.stream_count(), 1u);
    for (int i = 0; i < 10; ++i) mix(m, 1000);
    EXPECT_FALSE(loop->finished);
    EXPECT_FLOAT_EQ(mix(m, 10)[0], 0.25f);
}

TEST(Mixer, ReleasingTheControlStopsTheStream) {
    Mixer m(48000);
    auto keep = m.play(constant(0.25f, 48000), StreamSettings{});
    auto drop = m.play(constant(0.5f, 48000), StreamSettings{});
    EXPECT_EQ(m.stream_count(), 2u);
    drop.reset();
    EXPECT_FLOAT_EQ(mix(m, 16)[0], 0.25f);
    EXPECT_EQ(m.stream_count(), 1u);
}

TEST(Mixer, PausedStreamIsSilentAndKeepsItsPosition) {
    Mixer m(48000);
    auto c = m.play(constant(0.5f, 1000), StreamSettings{.paused = true});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(mix(m, 1000)[0], 0.0f);
    EXPECT_EQ(c->frames_played, 0u);
    EXPECT_FALSE(c->finished);
    c->paused = false;
    EXPECT_FLOAT_EQ(mix(m, 500)[0], 0.5f);
    EXPECT_EQ(c->frames_played, 500u);
}

TEST(Mixer, DurationFollowsSourceRateAndSpeed) {
    struct Case {
        int source_rate;
        float speed;
        std::size_t expected_frames;  // output frames until the 1000-frame source ends
    };
    const Case cases[] = {
        {48000, 1.0f, 1000}, {24000, 1.0f, 2000}, {96000, 1.0f, 500}, {48000, 2.0f, 500}, {24000, 0.5f, 4000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source_rate);
        Mixer m(48000);
        auto control = m.play(constant(0.5f, 1000, c.source_rate), StreamSettings{.speed = c.speed});
        auto out = mix(m, 8000);
        std::size_t frames = 0;
        while (frames < 8000 && out[2 * frames] != 0.0f) ++frames;
        EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(c.expected_frames), 2.0);
        EXPECT_TRUE(control->finished);
    }
}

}  // namespace

namespace {

TEST(Mixer, WildControlsNeitherStallTheMixNorSpoilOtherStreams) {
    // A silent stream with a nonsensical speed or volume beside a steady one: every block must be
    // mixed in bounded time and hold exactly the steady stream.
    struct Case {
        const char* what;
        float speed;
        float volume;
        bool looping;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"NaN speed", nan, 1.0f, true},
        {"infinite speed, looping", inf, 1.0f, true},
        {"infinite speed, once", inf, 1.0f, false},
        {"huge speed, looping", 1e30f, 1.0f, true},
        {"negative speed", -2.0f, 1.0f, true},
        {"infinite volume", 1.0f, inf, true},
        {"largest volume", 1.0f, std::numeric_limits<float>::max(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m(48000);
        auto steady = m.play(constant(0.25f, 48000), StreamSettings{.looping = true});
        auto wild =
            m.play(constant(0.0f, 100), StreamSettings{.looping = c.looping, .volume = c.volume, .speed = c.speed});
        for (int block = 0; block < 3; ++block) {
            const auto out = mix(m, 256);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.25f; })) << "block " << block;
        }
    }
}

TEST(Mixer, OutputStaysFiniteWhenLoudStreamsCancel) {
    // Two streams of opposite sign at an infinite volume would sum to infinity minus infinity.
    Mixer m(48000);
    const float loud = std::numeric_limits<float>::infinity();
    auto up = m.play(constant(1.0f, 48000), StreamSettings{.volume = loud});
    auto down = m.play(constant(-1.0f, 48000), StreamSettings{.volume = loud});
    for (float v : mix(m, 64)) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_LE(std::abs(v), 1.0f);
    }
}

}  // namespace
