// Effects: short sounds decoded once and shared by every play; at most a bounded number of
// effect voices at once, the quietest ending first.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/audio/audio.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/core/app.hpp"
#include "engine/core/query.hpp"
#include "test_decoder.hpp"

namespace {

using engine::AudioSource;
using engine::audio::Mixer;
using engine::audio::StreamSettings;
using engine::audio::testing::constant;

AudioSource load(const std::string& name) {
    std::ifstream in(std::string(KELVA_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    auto r = AudioSource::from_mp3({std::istreambuf_iterator<char>(in), {}});
    EXPECT_EQ(r.index(), 0u);
    return std::get<0>(std::move(r));
}

std::size_t frames_of(engine::audio::Decoder& d) {
    std::vector<float> block(2 * 1000);
    std::size_t total = 0;
    while (std::size_t n = d.read(block)) total += n;
    return total;
}

TEST(EffectSource, ShortSoundIsDecodedOnceAndEveryDecoderReadsItFromTheStart) {
    for (const char* name : {"tone.mp3", "mono.mp3"}) {
        AudioSource source = load(name);
        EXPECT_TRUE(source.in_memory()) << name;
        auto a = source.open_decoder();
        auto b = source.open_decoder();
        ASSERT_TRUE(a && b);
        std::vector<float> first(2 * 3000), second(2 * 3000);
        ASSERT_EQ(a->read(first), 3000u);
        const std::size_t rest = frames_of(*a);
        // b is not moved on by a, and a rewound decoder starts again.
        ASSERT_EQ(b->read(second), 3000u);
        EXPECT_EQ(first, second);
        ASSERT_TRUE(a->rewind());
        EXPECT_EQ(frames_of(*a), 3000u + rest);
        EXPECT_NEAR(static_cast<double>(3000 + rest) / source.sample_rate(),
                    name == std::string("tone.mp3") ? 0.5 : 0.2,
                    0.11);  // mono.mp3 is not gapless: up to 4 frames of 576 more
    }
}

TEST(EffectVoices, BeyondTheBoundTheQuietestEndAndOtherStreamsPlayOn) {
    Mixer m(48000);
    m.set_max_effect_voices(4);
    auto music = m.play(constant(0.01f, 48000), StreamSettings{.looping = true, .volume = 0.05f});
    std::vector<std::shared_ptr<engine::audio::StreamControl>> effects;
    // Volumes in play order: the quietest two are 0.1 (third) and the muted one (fifth).
    for (float v : {0.4f, 0.3f, 0.1f, 0.6f, 0.9f, 0.5f}) {
        effects.push_back(m.play(constant(0.1f, 48000), StreamSettings{.volume = v, .effect = true}));
    }
    effects[4]->muted = true;
    std::vector<float> out(2 * 64);
    m.mix(out);
    EXPECT_EQ(m.stream_count(), 5u);
    for (std::size_t i = 0; i < effects.size(); ++i) EXPECT_EQ(effects[i]->finished.load(), i == 2 || i == 4) << i;
    EXPECT_FALSE(music->finished.load());
    // The sum: music 0.01 * 0.05 plus the four loudest effects of 0.1 each.
    EXPECT_FLOAT_EQ(out[0], 0.01f * 0.05f + 0.1f * (0.4f + 0.3f + 0.6f + 0.5f));
}

TEST(EffectVoices, AmongEquallyLoudVoicesTheOldestEnds) {
    Mixer m(48000);
    m.set_max_effect_voices(2);
    std::vector<std::shared_ptr<engine::audio::StreamControl>> effects;
    for (int i = 0; i < 3; ++i) {
        effects.push_back(m.play(constant(0.1f, 48000), StreamSettings{.volume = 0.5f, .effect = true}));
    }
    std::vector<float> out(2 * 16);
    m.mix(out);
    EXPECT_TRUE(effects[0]->finished.load());
    EXPECT_FALSE(effects[1]->finished.load());
    EXPECT_FALSE(effects[2]->finished.load());
}

TEST(EffectVoices, HundredOneShotPlayersOfAnEffectPlayAtMostTheBound) {
    engine::App app;
    app.add_plugin(engine::AudioPlugin(engine::AudioPlugin::Device::Null));
    auto source = app.world().resource_mut<engine::Assets<AudioSource>>()->add(load("tone.mp3"));
    auto& mixer = app.world().resource<engine::AudioOutput>().device->mixer();
    for (int i = 0; i < 100; ++i) {
        engine::PlaybackSettings s;
        s.mode = engine::PlaybackMode::Despawn;
        s.volume = 0.001f * static_cast<float>(i + 1);
        app.world().spawn(engine::AudioPlayer{source}, s);
    }
    app.update_secs(1.0 / 60.0);
    EXPECT_EQ(mixer.stream_count(), mixer.max_effect_voices());
    // The loudest survive: every player still sounding has a volume above the 68 quietest.
    app.update_secs(1.0 / 60.0);
    std::size_t playing = 0;
    for (auto [sink] : app.world().query<const engine::AudioSink>()) {
        if (sink.empty()) continue;
        ++playing;
        EXPECT_GT(sink.volume(), 0.001f * 68.0f);
    }
    EXPECT_EQ(playing, mixer.max_effect_voices());
}

}  // namespace
