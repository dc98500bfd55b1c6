#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/audio/audio.hpp"
#include "engine/core/app.hpp"
#include "engine/core/commands.hpp"
#include "engine/core/log.hpp"
#include "engine/core/query.hpp"

namespace {

using engine::App;
using engine::Assets;
using engine::AudioPlayer;
using engine::AudioSink;
using engine::AudioSource;
using engine::Entity;
using engine::Handle;
using engine::PlaybackMode;
using engine::PlaybackSettings;

constexpr double kFrame = 1.0 / 60.0;

AudioSource tone() {  // 0.5 s of a 440 Hz sine at amplitude 0.5, 44100 Hz
    std::ifstream in(std::string(KELVA_AUDIO_FIXTURES) + "/tone.mp3", std::ios::binary);
    auto r = AudioSource::from_mp3({std::istreambuf_iterator<char>(in), {}});
    EXPECT_EQ(r.index(), 0u);
    return std::get<0>(std::move(r));
}

class AudioPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        app_.add_plugin(engine::AudioPlugin(engine::AudioPlugin::Device::Null));
        source_ = app_.world().resource_mut<Assets<AudioSource>>()->add(tone());
    }
    engine::audio::NullAudioDevice& device() {
        return static_cast<engine::audio::NullAudioDevice&>(*app_.world().resource<engine::AudioOutput>().device);
    }
    float peak() {
        float p = 0.0f;
        for (float v : device().last_block()) p = std::max(p, std::abs(v));
        return p;
    }
    Entity spawn(PlaybackSettings settings) { return app_.world().spawn(AudioPlayer{source_}, settings); }
    const AudioSink* sink(Entity e) { return app_.world().get<AudioSink>(e); }

    App app_;
    Handle<AudioSource> source_;
};

TEST_F(AudioPluginTest, SinkAppearsOnlyOncePlaybackStarts) {
    Handle<AudioSource> pending = app_.world().resource_mut<Assets<AudioSource>>()->reserve();
    Entity e = app_.world().spawn(AudioPlayer{pending}, PlaybackSettings{});
    for (int i = 0; i < 5; ++i) {
        app_.update_secs(kFrame);
        EXPECT_EQ(sink(e), nullptr);
    }
    EXPECT_EQ(peak(), 0.0f);
    app_.world().resource_mut<Assets<AudioSource>>()->insert(pending, tone());
    app_.update_secs(kFrame);
    ASSERT_NE(sink(e), nullptr);
    EXPECT_FLOAT_EQ(sink(e)->volume(), 1.0f);
    EXPECT_FALSE(sink(e)->empty());
}

TEST_F(AudioPluginTest, SinkVolumeScalesTheOutputLinearly) {
    Entity e = spawn(PlaybackSettings{.mode = PlaybackMode::Loop, .volume = 0.0f});
    for (int i = 0; i < 10; ++i) app_.update_secs(kFrame);  // past the encoder's leading silence
    EXPECT_EQ(peak(), 0.0f);
    app_.world().get_mut<AudioSink>(e)->set_volume(1.0f);
    app_.update_secs(kFrame);
    const float full = peak();
    EXPECT_NEAR(full, 0.5f, 0.05f);
    for (float volume : {0.5f, 0.1f, 1.5f, 0.0f, -1.0f}) {
        app_.world().get_mut<AudioSink>(e)->set_volume(volume);
        app_.update_secs(kFrame);
        EXPECT_NEAR(peak(), std::max(volume, 0.0f) * full, 0.03f * full) << volume;
    }
}

TEST_F(AudioPluginTest, TwoStreamsPlayTogether) {
    Entity calm = spawn(PlaybackSettings{.mode = PlaybackMode::Loop, .volume = 0.25f});
    for (int i = 0; i < 10; ++i) app_.update_secs(kFrame);
    const float one = peak();
    EXPECT_NEAR(one, 0.125f, 0.01f);
    Entity combat = spawn(PlaybackSettings{.mode = PlaybackMode::Loop, .volume = 0.5f});
    for (int i = 0; i < 10; ++i) app_.update_secs(kFrame);
    EXPECT_GT(peak(), one * 1.5f);  // the sum of two out-of-phase sines stays below 0.125 + 0.25
    EXPECT_LE(peak(), 0.375f + 0.02f);
    EXPECT_EQ(device().mixer().stream_count(), 2u);
    app_.world().despawn(combat);
    for (int i = 0; i < 2; ++i) app_.update_secs(kFrame);
    EXPECT_NEAR(peak(), one, 0.01f);
    EXPECT_EQ(device().mixer().stream_count(), 1u);
    EXPECT_TRUE(app_.world().is_alive(calm));
}

TEST_F(AudioPluginTest, EndOfSoundFollowsThePlaybackMode) {
    Entity despawn = spawn(PlaybackSettings{.mode = PlaybackMode::Despawn});
    Entity once = spawn(PlaybackSettings{.mode = PlaybackMode::Once});
    Entity loop = spawn(PlaybackSettings{.mode = PlaybackMode::Loop});
    for (int i = 0; i < 24; ++i) app_.update_secs(kFrame);  // 0.4 s of a 0.5 s sound
    EXPECT_TRUE(app_.world().is_alive(despawn));
    for (int i = 0; i < 36; ++i) app_.update_secs(kFrame);  // 1 s in all
    EXPECT_FALSE(app_.world().is_alive(despawn));
    ASSERT_NE(sink(once), nullptr);
    EXPECT_TRUE(sink(once)->empty());
    ASSERT_NE(sink(loop), nullptr);
    EXPECT_FALSE(sink(loop)->empty());
    EXPECT_EQ(device().mixer().stream_count(), 1u);
}

TEST_F(AudioPluginTest, RemovingTheSinkStopsTheSoundForGood) {
    Entity e = spawn(PlaybackSettings{.mode = PlaybackMode::Loop});
    for (int i = 0; i < 10; ++i) app_.update_secs(kFrame);
    ASSERT_NE(sink(e), nullptr);
    EXPECT_GT(peak(), 0.1f);
    app_.world().remove<AudioSink>(e);
    for (int i = 0; i < 10; ++i) {
        app_.update_secs(kFrame);
        EXPECT_EQ(sink(e), nullptr) << "started again in frame " << i;
    }
    EXPECT_EQ(peak(), 0.0f);
    EXPECT_EQ(device().mixer().stream_count(), 0u);
    EXPECT_TRUE(app_.world().is_alive(e));
}

TEST_F(AudioPluginTest, PausedSinkHoldsItsPlaceAndSilence) {
    Entity e = spawn(PlaybackSettings{.mode = PlaybackMode::Despawn, .paused = true});
    for (int i = 0; i < 120; ++i) app_.update_secs(kFrame);  // 2 s, longer than the sound
    ASSERT_NE(sink(e), nullptr);
    EXPECT_EQ(sink(e)->frames_played(), 0u);
    EXPECT_EQ(peak(), 0.0f);
    app_.world().get_mut<AudioSink>(e)->play();
    app_.update_secs(kFrame);
    EXPECT_GT(sink(e)->frames_played(), 0u);
}

}  // namespace

namespace {

// Without a usable SDL output the plugin falls back to the null device, which still moves
// playback on with the game clock, so sounds end and despawn as they would with a speaker.
TEST(AudioPluginFallback, NoSdlOutputPlaysOnTheGameClock) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    const std::string saved = before ? before : "";
    ::setenv("SDL_AUDIODRIVER", "kelva_no_such_driver", 1);
    engine::log::Capture capture;
    App app;
    app.add_plugin(engine::AudioPlugin(engine::AudioPlugin::Device::Sdl));
    if (before) {
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        ::unsetenv("SDL_AUDIODRIVER");
    }

    auto* device =
        dynamic_cast<engine::audio::NullAudioDevice*>(app.world().resource<engine::AudioOutput>().device.get());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(capture.contains_fragment("No audio output ("));
    EXPECT_TRUE(capture.contains_fragment("); sounds play silently"));
    Handle<AudioSource> source = app.world().resource_mut<Assets<AudioSource>>()->add(tone());
    Entity e = app.world().spawn(AudioPlayer{source}, PlaybackSettings{.mode = PlaybackMode::Despawn});
    for (int i = 0; i < 24; ++i) app.update_secs(kFrame);  // 0.4 s of the 0.5 s sound
    ASSERT_TRUE(app.world().is_alive(e));
    EXPECT_GT(app.world().get<AudioSink>(e)->frames_played(), 0u);
    for (int i = 0; i < 12; ++i) app.update_secs(kFrame);
    EXPECT_FALSE(app.world().is_alive(e));
}

}  // namespace
