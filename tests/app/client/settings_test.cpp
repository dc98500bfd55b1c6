// The settings screen in a whole headless client: opened from a settings button, a dragged
// slider changes the volume at once and saves the settings file only when released.

#include "settings.hpp"

#include <gtest/gtest.h>

#include <engine/audio/audio.hpp>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/ui/slider.hpp>

#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "components.hpp"
#include "ecs/settings.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "support/headless_client.hpp"
#include "ui/mod.hpp"
#include "ui/settings_button.hpp"
#include "ui/slider.hpp"

namespace {

using client::game_state::GameState;
using client_test::HeadlessClient;

const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;

// A client on PreAuthentication with a screen that holds only a settings button.
struct SettingsClient : HeadlessClient {
    engine::Entity settings_button;

    void open_start_screen() {
        ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
        ASSERT_TRUE(start());
        ASSERT_TRUE(run_until_state(GameState::PreAuthentication));
        auto& world = app->world();
        engine::Commands commands(world);
        auto root = client::ui::spawn_bundle(commands, client::ui::ui_layout(engine::ui::FlexDirection::Column));
        settings_button =
            client::ui::settings_button::spawn_settings_button(
                commands, root.id(), world.resource<client::assets::font::FontAssets>(),
                world.resource<client::assets::theme::Theme>(), static_cast<std::uint8_t>(GameState::PreAuthentication))
                .id();
        world.flush_commands();
        frames(2);
    }

    engine::Entity slider(std::uint8_t setting) {
        for (auto [e, s] : app->world().query<engine::Entity, const client::ecs::settings::VolumeSetting>()) {
            if (s.value == setting) return e;
        }
        ADD_FAILURE() << "no slider " << int(setting);
        return engine::Entity::null();
    }

    engine::Entity thumb_of(engine::Entity slider) {
        for (auto e : app->world().descendants_of(slider)) {
            if (app->world().has<engine::ui::SliderThumb>(e)) return e;
        }
        ADD_FAILURE() << "no thumb";
        return engine::Entity::null();
    }

    // Drags the thumb of `slider` by dx physical pixels; checks `during` before the release.
    void drag(engine::Entity slider, float dx, const std::function<void()>& during) {
        const auto from = center(thumb_of(slider));
        engine::inject_cursor(app->world(), from);
        frames(1);
        engine::inject_mouse_button(app->world(), engine::MouseButton::Left, engine::ButtonState::Pressed);
        frames(1);
        for (int step = 1; step <= 4; ++step) {
            engine::inject_cursor(app->world(), engine::Vec2{from.x + dx * static_cast<float>(step) / 4.0f, from.y});
            frames(1);
        }
        during();
        engine::inject_mouse_button(app->world(), engine::MouseButton::Left, engine::ButtonState::Released);
        frames(2);
    }

    const client::settings::Settings& volumes() { return app->world().resource<client::settings::Settings>(); }
};

TEST(SettingsScreen, DragSavesOnReleaseAndBackReturnsToTheOrigin) {
    SettingsClient c;
    c.open_start_screen();
    c.click(c.settings_button);
    ASSERT_EQ(c.state(), GameState::Settings);
    EXPECT_EQ(c.app->world().resource<client::ui::settings_button::SettingsOrigin>().value, 2);
    EXPECT_EQ(c.app->world().query<const client::ecs::settings::SettingsUi>().count(), 1u);
    c.frames(2);

    const auto file = c.home.path() / "home/Library/Application Support/Kelva/settings.yml";
    const auto music = c.slider(0);
    c.drag(music, -100.0f, [&] {
        // Intermediate values change the volume at once but leave the file alone.
        EXPECT_LT(c.volumes().music, 1.0f);
        EXPECT_FALSE(std::filesystem::exists(file));
    });
    const float saved = c.volumes().music;
    EXPECT_LT(saved, 1.0f);
    EXPECT_GT(saved, 0.0f);
    EXPECT_FLOAT_EQ(c.volumes().effects, 1.0f);
    EXPECT_EQ(test_support::read_file(file), client::settings::settings_text({saved, 1.0f}));
    EXPECT_EQ(test_support::read_file(file).rfind("audio:\n  music: 0.", 0), 0u);

    // The fill and the remainder share the track by the value.
    const auto& parts = *c.app->world().get<client::ui::slider::SliderParts>(music);
    EXPECT_FLOAT_EQ(c.app->world().get<engine::ui::Node>(parts.fill)->flex_grow, saved);
    EXPECT_FLOAT_EQ(c.app->world().get<engine::ui::Node>(parts.remainder)->flex_grow, 1.0f - saved);

    // The percent label follows the slider.
    bool found = false;
    for (auto [e, label, text] :
         c.app->world().query<engine::Entity, const client::ecs::settings::PercentLabel, const engine::ui::Text>()) {
        if (label.slider != music) continue;
        found = true;
        EXPECT_EQ(text.text, std::to_string(static_cast<int>(std::lround(saved * 100.0f))) + "%");
    }
    EXPECT_TRUE(found);

    // Back returns to the screen the settings were opened from.
    engine::Entity back = engine::Entity::null();
    for (auto [e, name] : c.app->world().query<engine::Entity, const engine::Name>()) {
        if (name.value == "Back button") back = e;
    }
    c.click(back);
    EXPECT_EQ(c.state(), GameState::PreAuthentication);
    EXPECT_EQ(c.app->world().query<const client::ecs::settings::SettingsUi>().count(), 0u);
    EXPECT_FALSE(c.app->world().has_resource<client::resources::FocusElement>());
}

// The screen in the 1280 x 720 window: a 640 x 432 list holding the music row above the effect
// row, each with its title left and, right, a 256 px slider 15 px before a percent label.
TEST(SettingsScreen, ListAndRowsLayout) {
    SettingsClient c;
    c.open_start_screen();
    c.click(c.settings_button);
    ASSERT_EQ(c.state(), GameState::Settings);
    c.frames(2);
    auto& world = c.app->world();
    auto node_named = [&](const std::string& name) {
        for (auto [n, node] : world.query<const engine::Name, const engine::ui::ComputedNode>())
            if (n.value == name) return node;
        ADD_FAILURE() << "no " << name;
        return engine::ui::ComputedNode{};
    };
    const auto list = node_named("Settings list");
    EXPECT_NEAR(list.size.x, 640.0f, 1.0f);
    EXPECT_NEAR(list.size.y, 432.0f, 1.0f);
    const auto music_row = node_named("Music volume");
    const auto effect_row = node_named("Effect volume");
    EXPECT_NEAR(music_row.position.y, list.position.y, 1.0f);
    EXPECT_NEAR(effect_row.position.y, music_row.position.y + music_row.size.y, 1.0f);
    for (std::uint8_t setting : {0, 1}) {
        const auto slider = c.slider(setting);
        const auto& bar = *world.get<engine::ui::ComputedNode>(slider);
        EXPECT_NEAR(bar.size.x, 256.0f, 1.0f);
        const auto controls = *world.parent_of(slider);
        const auto children = world.children_of(controls);
        ASSERT_EQ(children.size(), 2u);
        ASSERT_EQ(children[0], slider);
        const auto& percent = *world.get<engine::ui::ComputedNode>(children[1]);
        EXPECT_NEAR(percent.position.x - (bar.position.x + bar.size.x), 15.0f, 1.0f);
        EXPECT_GE(percent.size.x, 60.0f - 0.5f);
        // The controls end at the row's right padding; the title starts at its left padding.
        const auto row = *world.get<engine::ui::ComputedNode>(*world.parent_of(controls));
        EXPECT_NEAR(percent.position.x + percent.size.x, row.position.x + row.size.x - 10.0f, 1.0f);
        const auto title = world.children_of(*world.parent_of(controls)).at(0);
        EXPECT_NEAR(world.get<engine::ui::ComputedNode>(title)->position.x, row.position.x + 10.0f, 1.0f);
        EXPECT_EQ(world.get<engine::ui::TextFont>(title)->font_size, 20.0f);
    }
}

TEST(SettingsScreen, MovingTheMusicSliderChangesPlayingMusicInTheSameFrameAndLeavesEffects) {
    SettingsClient c;
    c.open_start_screen();
    c.click(c.settings_button);
    ASSERT_EQ(c.state(), GameState::Settings);
    auto& world = c.app->world();
    // A long effect beside the music; the calm track has finished fading in, so only a change of
    // Settings can move its sink from now on.
    engine::Commands commands(world);
    client::play_sound(commands, world.resource<client::assets::audio::AudioAssets>().endless_voyage, 0.5f);
    world.flush_commands();
    c.frames(120);
    auto sinks = [&](client::components::AudioChannel channel) {
        std::vector<std::pair<float, float>> out;  // {sink volume, base volume}
        for (auto [ch, base, sink] : world.query<const client::components::AudioChannel,
                                                 const client::components::BaseVolume, const engine::AudioSink>()) {
            if (ch == channel) out.emplace_back(sink.volume(), base.value);
        }
        return out;
    };
    auto check = [&](const char* when) {
        const auto music = sinks(client::components::AudioChannel::Music);
        ASSERT_EQ(music.size(), 1u) << when;
        EXPECT_FLOAT_EQ(music[0].second, 1.0f) << when;
        EXPECT_FLOAT_EQ(music[0].first, c.volumes().music) << when;
        const auto effects = sinks(client::components::AudioChannel::Effects);
        ASSERT_EQ(effects.size(), 1u) << when;
        EXPECT_FLOAT_EQ(effects[0].first, 0.5f) << when;
    };
    check("before");
    c.drag(c.slider(0), -120.0f, [&] {
        EXPECT_LT(c.volumes().music, 1.0f);
        check("during the drag");
    });
    check("after the release");
    EXPECT_FLOAT_EQ(c.volumes().effects, 1.0f);
}

TEST(SettingsScreen, UnwritableSettingsFileIsLoggedAndTheVolumeKept) {
    SettingsClient c;
    const auto blocker = c.home.write("blocker", "a file where a folder should be");
    ::setenv("KELVA_SETTINGS_FILE", (blocker / "settings.yml").c_str(), 1);
    c.open_start_screen();
    engine::log::Capture log;
    c.click(c.settings_button);
    ASSERT_EQ(c.state(), GameState::Settings);
    c.frames(2);
    c.drag(c.slider(1), -150.0f, [] {});
    EXPECT_LT(c.volumes().effects, 1.0f);
    EXPECT_FLOAT_EQ(c.volumes().music, 1.0f);
    EXPECT_TRUE(log.contains_fragment("Could not save the settings: "));
}

TEST(SettingsScreen, WithoutAnOriginBackLeadsToPreAuthentication) {
    SettingsClient c;
    c.open_start_screen();
    c.app->world().despawn(*c.app->world().parent_of(c.settings_button));
    engine::set_next_state(c.app->world(), GameState::Settings);
    c.frames(3);
    ASSERT_EQ(c.state(), GameState::Settings);
    c.key(engine::KeyCode::Tab);  // nothing focused: the first focusable widget, the back button (255)
    ASSERT_TRUE(c.app->world().has_resource<client::resources::FocusElement>());
    c.key(engine::KeyCode::Enter);
    EXPECT_EQ(c.state(), GameState::PreAuthentication);
}

}  // namespace
