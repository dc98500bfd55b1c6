// The settings screen: its rows from Settings, the percent labels, volume changes that save only on
// final changes, a failing save, the way back and leaving the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <engine/core/log.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/text.hpp>
#include <fstream>
#include <limits>
#include <sstream>

#include "assets/audio.hpp"
#include "ecs/settings.hpp"
#include "ecs/text_formats.hpp"
#include "settings.hpp"
#include "shell2_fixture.hpp"
#include "support/temp_dir.hpp"
#include "ui/back.hpp"
#include "ui/settings_button.hpp"
#include "ui/slider.hpp"

namespace {

using client::ecs::settings::PercentLabel;
using client::ecs::settings::SettingsUi;
using client::ecs::settings::VolumeSetting;
using client::settings::Settings;
using shell2_test::GameState;
using shell2_test::ShellApp;

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SettingsApp : ShellApp {
    test_support::TempDir dir;
    std::filesystem::path file = dir.path() / "kelva" / "settings.yml";

    SettingsApp() {
        ::setenv("KELVA_SETTINGS_FILE", file.c_str(), 1);
        app.insert_resource(Settings{0.8f, 0.05f});
        app.insert_resource(client::assets::audio::AudioAssets{});
        app.add_plugin(client::ecs::settings::SettingsPlugin);
        app.add_plugin(client::ui::slider::SliderPlugin);
    }
    ~SettingsApp() { ::unsetenv("KELVA_SETTINGS_FILE"); }

    const Settings& settings() { return world().resource<Settings>(); }
    engine::Entity slider(std::uint8_t setting) {
        for (auto [e, s] : world().query<engine::Entity, const VolumeSetting>())
            if (s.value == setting) return e;
        ADD_FAILURE() << "no slider " << int(setting);
        return engine::Entity::null();
    }
    std::string percent(engine::Entity slider) {
        for (auto [label, text] : world().query<const PercentLabel, const engine::ui::Text>())
            if (label.slider == slider) return text.text;
        return "<none>";
    }
    void change(engine::Entity slider, float value, bool is_final) {
        engine::trigger(world(), slider, engine::ui::ValueChange{slider, value, is_final});
        frame();
    }
    std::vector<std::string> label_texts() {
        std::vector<std::string> out;
        for (auto e : named("Label")) out.push_back(world().get<engine::ui::Text>(e)->text);
        return out;
    }
};

TEST(SettingsScreen, BuildsTheTwoVolumeRowsFromSettings) {
    SettingsApp a;
    a.go_to(GameState::Settings);
    ASSERT_EQ(a.world().query<const SettingsUi>().count(), 1u);
    EXPECT_EQ(a.named("Back button").size(), 1u);
    EXPECT_EQ(a.named("Settings list").size(), 1u);
    EXPECT_EQ(a.label_texts(),
              (std::vector<std::string>{"Back", "Settings", "Music volume", "80%", "Effect volume", "5%"}));
    const auto music = a.slider(0), effects = a.slider(1);
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::SliderValue>(music)->value, 0.8f);
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::SliderValue>(effects)->value, 0.05f);
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::SliderStep>(music)->step, 0.05f);
    // The fill and remainder share the track by the value.
    const auto& parts = *a.world().get<client::ui::slider::SliderParts>(music);
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::Node>(parts.fill)->flex_grow, 0.8f);
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::Node>(parts.remainder)->flex_grow, 1.0f - 0.8f);
}

TEST(SettingsScreen, DragChangesTheVolumeAtOnceAndOnlyTheFinalChangeWritesTheFile) {
    SettingsApp a;
    a.go_to(GameState::Settings);
    const auto music = a.slider(0), effects = a.slider(1);
    a.change(music, 0.35f, false);
    EXPECT_FLOAT_EQ(a.settings().music, 0.35f);
    EXPECT_FLOAT_EQ(a.settings().effects, 0.05f);
    EXPECT_EQ(a.percent(music), "35%");
    EXPECT_FALSE(std::filesystem::exists(a.file));
    a.change(music, 0.4f, true);
    EXPECT_EQ(read_file(a.file), "audio:\n  music: 0.40\n  effects: 0.05\n");

    a.change(effects, 1.7f, true);  // out of range: clamped before it is stored
    EXPECT_FLOAT_EQ(a.settings().effects, 1.0f);
    EXPECT_EQ(read_file(a.file), "audio:\n  music: 0.40\n  effects: 1.00\n");
    a.change(effects, -0.5f, true);
    EXPECT_EQ(read_file(a.file), "audio:\n  music: 0.40\n  effects: 0.00\n");
    a.change(music, std::numeric_limits<float>::quiet_NaN(), true);  // never stored or written as "nan"
    EXPECT_EQ(read_file(a.file), "audio:\n  music: 0.00\n  effects: 0.00\n");
}

TEST(SettingsScreen, AFailedSaveIsLoggedAndKeepsTheNewVolume) {
    SettingsApp a;
    const auto blocker = a.dir.write("plain-file", "x");
    ::setenv("KELVA_SETTINGS_FILE", (blocker / "settings.yml").c_str(), 1);
    a.go_to(GameState::Settings);
    engine::log::Capture log;
    a.change(a.slider(0), 0.6f, true);
    EXPECT_FLOAT_EQ(a.settings().music, 0.6f);
    EXPECT_TRUE(log.contains_fragment("Could not save the settings: "));
    bool warned = false;
    for (const auto& r : log.records())
        warned |= r.level == engine::log::Level::Warn && r.text.rfind("Could not save the settings: ", 0) == 0;
    EXPECT_TRUE(warned);
    // The screen stays usable and the next final change tries again.
    ::setenv("KELVA_SETTINGS_FILE", a.file.c_str(), 1);
    a.change(a.slider(0), 0.65f, true);
    EXPECT_EQ(read_file(a.file), "audio:\n  music: 0.65\n  effects: 0.05\n");
}

TEST(SettingsScreen, BackReturnsToTheOriginOrToPreAuthentication) {
    struct Case {
        std::optional<std::uint8_t> origin;
        GameState expected;
    } cases[] = {{std::nullopt, GameState::PreAuthentication}, {10, GameState::ShowLobbies}, {15, GameState::InLobby}};
    for (const auto& c : cases) {
        SettingsApp a;
        if (c.origin) a.world().insert_resource(client::ui::settings_button::SettingsOrigin{*c.origin});
        a.go_to(GameState::Settings);
        const auto back = a.named("Back button").at(0);
        engine::trigger(a.world(), back, engine::ui::PointerClick{});
        a.frame();
        EXPECT_EQ(a.state(), c.expected);
        EXPECT_TRUE(a.world().query<const SettingsUi>().is_empty());
        EXPECT_TRUE(a.named("Slider").empty());
    }
}

TEST(SettingsScreen, LeavingRemovesTheFocusAndEnteringAgainRebuildsFromSettings) {
    SettingsApp a;
    a.go_to(GameState::Settings);
    a.change(a.slider(1), 0.5f, false);
    a.world().insert_resource(client::resources::FocusElement{a.slider(1), engine::Color::none()});
    a.go_to(GameState::Settings);  // re-entering rebuilds the screen
    EXPECT_FALSE(a.world().has_resource<client::resources::FocusElement>());
    EXPECT_EQ(a.world().query<const SettingsUi>().count(), 1u);
    EXPECT_EQ(a.percent(a.slider(1)), "50%");
}

TEST(SettingsScreen, PointerDragOnTheTrackMovesTheSliderAndReleaseSaves) {
    SettingsApp a;
    a.go_to(GameState::Settings);
    a.frame();  // layout
    const auto music = a.slider(0);
    const auto& node = *a.world().get<engine::ui::ComputedNode>(music);
    const float y = node.center().y;
    engine::inject_cursor(a.world(), engine::Vec2{node.position.x + node.size.x * 0.3f, y});
    a.frame();
    engine::inject_mouse_button(a.world(), engine::MouseButton::Left, engine::ButtonState::Pressed);
    a.frame();
    const float pressed_value = a.settings().music;
    EXPECT_LT(pressed_value, 0.8f);
    EXPECT_FALSE(std::filesystem::exists(a.file)) << "no final change before the release";
    engine::inject_cursor(a.world(), engine::Vec2{node.position.x + node.size.x * 0.6f, y});
    a.frame();
    EXPECT_GT(a.settings().music, pressed_value);
    engine::inject_mouse_button(a.world(), engine::MouseButton::Left, engine::ButtonState::Released);
    a.frame();
    a.frame();
    const float v = a.settings().music;
    EXPECT_FLOAT_EQ(a.world().get<engine::ui::SliderValue>(music)->value, v);
    EXPECT_EQ(a.percent(music), client::ecs::text_formats::percent_text(v));
    EXPECT_EQ(read_file(a.file), client::settings::settings_text(a.settings()));
}

}  // namespace
