// Sound volumes and the music switching on a headless app (sinks made by hand, no device).

#include "assets/audio.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/audio/mixer.hpp>
#include <engine/core/app.hpp>
#include <engine/core/query.hpp>
#include <limits>
#include <set>

#include "components.hpp"
#include "ecs/audio.hpp"
#include "ecs/music.hpp"
#include "settings.hpp"
#include "sound.hpp"

namespace {

using client::components::AudioChannel;
using client::components::BaseVolume;
using client::ecs::music::BackgroundMusic;
using client::ecs::music::FadeIn;
using client::ecs::music::FadeOut;

TEST(Volume, EffectiveVolumeIsNeverNegativeOrNaN) {
    const client::settings::Settings s{0.5f, 0.25f};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float base;
        AudioChannel channel;
        client::settings::Settings settings;
        float expected;
    } cases[] = {
        {1.0f, AudioChannel::Music, s, 0.5f},        {1.0f, AudioChannel::Effects, s, 0.25f},
        {-1.0f, AudioChannel::Music, s, 0.0f},       {nan, AudioChannel::Effects, s, 0.0f},
        {1.0f, AudioChannel::Music, {nan, 1}, 0.0f}, {4.0f, AudioChannel::Effects, {1, 1}, 4.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client::ecs::audio::effective_volume(c.base, c.channel, c.settings), c.expected) << c.base;
    }
}

struct VolumeApp {
    engine::App app;
    VolumeApp() {
        app.insert_resource(client::settings::Settings{0.5f, 1.0f});
        app.add_plugin(client::ecs::audio::AudioVolumePlugin);
    }
    std::pair<engine::Entity, std::shared_ptr<engine::audio::StreamControl>> sound(AudioChannel channel, float base) {
        auto control = std::make_shared<engine::audio::StreamControl>();
        control->volume = 0.0f;
        auto e = app.world().spawn(channel, BaseVolume{base}, engine::AudioSink(control));
        return {e, control};
    }
};

TEST(Volume, AppliedWhenTheSinkAppearsAndWhenSettingsOrBaseChange) {
    VolumeApp v;
    auto [music, music_sink] = v.sound(AudioChannel::Music, 1.0f);
    auto [effect, effect_sink] = v.sound(AudioChannel::Effects, 0.5f);
    v.app.update_secs(0.016);
    EXPECT_FLOAT_EQ(music_sink->volume, 0.5f);
    EXPECT_FLOAT_EQ(effect_sink->volume, 0.5f);

    // Unchanged inputs are not rewritten.
    music_sink->volume = 0.9f;
    v.app.update_secs(0.016);
    EXPECT_FLOAT_EQ(music_sink->volume, 0.9f);

    // The music slider: every playing track changes in the same frame, effects keep theirs.
    // Writes from outside a system take a fresh change tick, as a system's writes would.
    v.app.world().increment_change_tick();
    v.app.world().resource_mut<client::settings::Settings>()->music = 0.2f;
    v.app.update_secs(0.016);
    EXPECT_FLOAT_EQ(music_sink->volume, 0.2f);
    EXPECT_FLOAT_EQ(effect_sink->volume, 0.5f);

    v.app.world().increment_change_tick();
    v.app.world().get_mut<BaseVolume>(effect)->value = -3.0f;
    v.app.update_secs(0.016);
    EXPECT_FLOAT_EQ(effect_sink->volume, 0.0f);
}

TEST(Volume, PlaySoundClampsTheBaseVolumeAndStartsSilent) {
    engine::App app;
    for (float volume : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.3f}) {
        client::play_sound(engine::Commands(app.world()), {}, volume);
    }
    app.world().flush_commands();
    std::vector<float> bases;
    for (auto [e, channel, base, playback] :
         app.world().query<engine::Entity, const AudioChannel, const BaseVolume, const engine::PlaybackSettings>()) {
        EXPECT_EQ(channel, AudioChannel::Effects);
        EXPECT_EQ(playback.mode, engine::PlaybackMode::Despawn);
        EXPECT_EQ(playback.volume, 0.0f);
        bases.push_back(base.value);
    }
    EXPECT_EQ(bases, (std::vector<float>{0.0f, 0.0f, 0.3f}));
}

struct MusicApp {
    engine::App app;
    MusicApp() {
        app.insert_resource(client::assets::audio::AudioAssets{});
        app.add_plugin(client::ecs::music::MusicPlugin);
    }
    struct Player {
        engine::Entity entity;
        bool calm;
        float base;
        bool fading_in, fading_out;
    };
    std::vector<Player> players() {
        std::vector<Player> out;
        auto& w = app.world();
        for (auto [e, music, base] : w.query<engine::Entity, const BackgroundMusic, const BaseVolume>()) {
            out.push_back({e, music.calm, base.value, w.has<FadeIn>(e), w.has<FadeOut>(e)});
        }
        return out;
    }
};

TEST(Music, CalmStartsAtOnceCombatCrossFadesAndAlertEndReturnsToCalm) {
    MusicApp m;
    m.app.update_secs(0.1);
    auto players = m.players();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0].calm);
    EXPECT_TRUE(players[0].fading_in);
    EXPECT_EQ(m.app.world().name_of(players[0].entity), "Music");
    EXPECT_EQ(m.app.world().get<AudioChannel>(players[0].entity)[0], AudioChannel::Music);
    const engine::Entity calm = players[0].entity;

    // Some entity raises the alert: the calm track fades out while a combat track plays at 1.0.
    const auto ship = m.app.world().spawn(client::ecs::AlertStatus{});
    m.app.update_secs(0.1);
    m.app.update_secs(0.1);
    players = m.players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_TRUE(m.app.world().has<FadeOut>(calm));
    EXPECT_FALSE(m.app.world().has<FadeIn>(calm));
    const auto combat = *std::find_if(players.begin(), players.end(), [&](const auto& p) { return p.entity != calm; });
    EXPECT_FALSE(combat.calm);
    EXPECT_FLOAT_EQ(combat.base, 1.0f);

    // Alert over during the cross-fade: only the newer track is faded out; a calm one starts.
    m.app.world().remove<client::ecs::AlertStatus>(ship);
    m.app.update_secs(0.1);
    players = m.players();
    ASSERT_EQ(players.size(), 3u);
    EXPECT_TRUE(m.app.world().has<FadeOut>(combat.entity));
    int fading_out = 0, calm_in = 0;
    for (const auto& p : players) {
        fading_out += p.fading_out;
        calm_in += p.calm && p.fading_in;
    }
    EXPECT_EQ(fading_out, 2);
    EXPECT_EQ(calm_in, 1);

    // Both old tracks reach silence and are removed; the calm track stays.
    for (int i = 0; i < 25; ++i) m.app.update_secs(0.1);
    players = m.players();
    ASSERT_EQ(players.size(), 1u);
    EXPECT_TRUE(players[0].calm);
    EXPECT_FLOAT_EQ(players[0].base, 1.0f);
}

TEST(Music, ACombatTrackEndingInCombatGivesACalmTrackThenANewCombatTrack) {
    MusicApp m;
    const auto ship = m.app.world().spawn(client::ecs::AlertStatus{});
    m.app.update_secs(0.1);  // calm starts
    m.app.update_secs(0.1);  // switched to combat
    auto current = [&] {
        std::vector<MusicApp::Player> out;
        for (const auto& p : m.players())
            if (!p.fading_out) out.push_back(p);
        return out;
    };
    ASSERT_EQ(current().size(), 1u);
    ASSERT_FALSE(current()[0].calm);
    // The combat track plays to its end (its entity despawns itself).
    m.app.world().despawn(current()[0].entity);
    m.app.update_secs(0.1);
    auto now = current();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].calm);
    const engine::Entity calm = now[0].entity;
    m.app.update_secs(0.1);
    now = current();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_FALSE(now[0].calm);
    EXPECT_TRUE(m.app.world().has<FadeOut>(calm));
    EXPECT_TRUE(m.app.world().is_alive(ship));
}

TEST(Music, TracksComeFromTheirSetAndStartSilentUntilTheVolumeUpdate) {
    engine::App app;
    engine::Assets<engine::AudioSource> store;
    client::assets::audio::AudioAssets sounds;
    for (const auto& f : client::assets::audio::AudioAssets::files()) sounds.*f.member = store.reserve();
    const std::vector<engine::Handle<engine::AudioSource>> calm_set = {sounds.silent_horizons, sounds.endless_voyage,
                                                                       sounds.celestial_drift_2, sounds.ethereal_void,
                                                                       sounds.celestial_drift_3};
    const std::vector<engine::Handle<engine::AudioSource>> combat_set = {sounds.galactic_conquest,
                                                                         sounds.beyond_the_stars};
    app.insert_resource(sounds);
    app.add_plugin(client::ecs::music::MusicPlugin);
    const auto alert = app.world().spawn();
    std::set<std::uint64_t> calm_seen, combat_seen;
    for (int round = 0; round < 60; ++round) {
        if (round % 2 == 0) {
            app.world().insert(alert, client::ecs::AlertStatus{});
        } else {
            app.world().remove<client::ecs::AlertStatus>(alert);
        }
        app.update_secs(0.1);
        for (auto [e, music, player, playback] :
             app.world()
                 .query<engine::Entity, const BackgroundMusic, const engine::AudioPlayer,
                        const engine::PlaybackSettings>()) {
            const auto& set = music.calm ? calm_set : combat_set;
            EXPECT_NE(std::find(set.begin(), set.end(), player.source), set.end()) << music.calm;
            (music.calm ? calm_seen : combat_seen).insert(player.source.id());
            EXPECT_EQ(playback.mode, engine::PlaybackMode::Despawn);
            EXPECT_EQ(playback.volume, 0.0f);
            EXPECT_EQ(playback.speed, 1.0f);
            EXPECT_FALSE(playback.paused);
            EXPECT_FALSE(playback.muted);
        }
    }
    // Both combat tracks and more than one calm track were drawn.
    EXPECT_EQ(combat_seen.size(), 2u);
    EXPECT_GT(calm_seen.size(), 1u);
}

TEST(Music, NothingPlaysWithoutTheSoundCollection) {
    engine::App app;
    app.add_plugin(client::ecs::music::MusicPlugin);
    app.update_secs(0.1);
    EXPECT_TRUE(app.world().query<const BackgroundMusic>().is_empty());
}

}  // namespace
