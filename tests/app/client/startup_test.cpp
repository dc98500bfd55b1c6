// A headless client loads the generated asset pack from the folder and from the zip archive and
// reaches the first interactive state; a missing file holds it in its loading state.

#include <gtest/gtest.h>

#include <engine/core/hierarchy.hpp>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/text2d.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/window.hpp>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme_assets.hpp"
#include "ecs/assets.hpp"
#include "resources.hpp"
#include "settings.hpp"
#include "support/headless_client.hpp"
#include "support/zip_writer.hpp"

namespace {

using client::game_state::GameState;
using client_test::HeadlessClient;

// Every altered pack and partial archive below is built by copying out of this folder, so the
// tests change copies and leave the source files as they are.
const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;
const std::filesystem::path kAssetZip = KELVA_ASSET_ZIP;

std::size_t loading_ui_count(engine::App& app) {
    return app.world().query<const client::ecs::assets::LoadingUi>().count();
}

std::size_t texts_reading(engine::App& app, const std::string& text) {
    std::size_t n = 0;
    for (auto [t] : app.world().query<const engine::ui::Text>()) n += t.text == text;
    return n;
}

class Startup : public ::testing::TestWithParam<const char*> {};

TEST_P(Startup, ReachesPreAuthenticationWithEveryCollection) {
    const bool zip = std::string(GetParam()) == "zip";
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_FORMAT", GetParam(), 1);
    ::setenv("KELVA_ASSETS_PATH", (zip ? kAssetZip : kAssetRoot).c_str(), 1);
    ASSERT_TRUE(client.start());
    auto& world = client.app->world();
    EXPECT_EQ(client.state(), GameState::LoadingPass1);
    EXPECT_EQ(world.resource<client::resources::ApplicationConfiguration>().assets_format,
              zip ? client::resources::AssetsFormat::Zip : client::resources::AssetsFormat::Folder);
    EXPECT_TRUE(world.resource<client::resources::VisibleHudElements>().teamlist);
    EXPECT_FALSE(world.resource<client::resources::VisibleHudElements>().refit);

    ASSERT_TRUE(client.run_until_state(GameState::LoadingPass2));
    EXPECT_TRUE(world.has_resource<client::assets::theme::Theme>());
    EXPECT_TRUE(world.has_resource<client::resources::AssetHandles>());
    EXPECT_EQ(loading_ui_count(*client.app), 1u);
    const auto& theme = world.resource<client::assets::theme::Theme>();
    EXPECT_EQ(world.resource<engine::ClearColor>().color, theme.background_color.to_color());

    ASSERT_TRUE(client.run_until_state(GameState::PreAuthentication));
    EXPECT_TRUE(world.has_resource<client::assets::font::FontAssets>());
    EXPECT_TRUE(world.has_resource<client::assets::theme::ThemeAssets>());
    EXPECT_TRUE(world.has_resource<client::assets::texture::TextureAssets>());
    EXPECT_TRUE(world.has_resource<client::assets::audio::AudioAssets>());
    EXPECT_EQ(loading_ui_count(*client.app), 0u);
    EXPECT_EQ(texts_reading(*client.app, "Loading..."), 0u) << "the label goes with its screen";
    const auto& textures = world.resource<client::assets::texture::TextureAssets>();
    EXPECT_TRUE(world.resource<engine::Assets<engine::TextureAtlasLayout>>().contains(textures.torpedo_layout));
    EXPECT_TRUE(world.resource<engine::Assets<engine::Image>>().contains(textures.pirate_sb));
    // Texts without a font of their own, such as the FPS and RTT indicators, have one to be drawn with.
    ASSERT_TRUE(world.has_resource<engine::DefaultFont>());
    EXPECT_EQ(world.resource<engine::DefaultFont>().font,
              world.resource<client::assets::font::FontAssets>().roboto_medium);
}

INSTANTIATE_TEST_SUITE_P(FolderAndZip, Startup, ::testing::Values("folder", "zip"));

std::filesystem::path pack_without(const test_support::TempDir& dir, const std::string& missing) {
    return test_support::mirror_without(kAssetRoot, dir.path() / "pack", missing);
}

TEST(StartupFailure, MissingTextureHoldsTheLoadingScreen) {
    HeadlessClient client;
    engine::log::Capture log;
    ::setenv("KELVA_ASSETS_PATH", pack_without(client.home, "textures/nebula.png").c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(client.run_until_state(GameState::LoadingPass2));
    ASSERT_TRUE(
        client.run_until([&] { return log.contains_fragment("textures/nebula.png") && client.loads_settled(); }));
    client.frames(10);
    EXPECT_EQ(client.state(), GameState::LoadingPass2);
    EXPECT_EQ(loading_ui_count(*client.app), 1u);
    EXPECT_FALSE(client.app->world().has_resource<client::assets::texture::TextureAssets>());
    EXPECT_TRUE(log.contains_fragment("textures/nebula.png"));
    // The shared meshes and materials do not wait for the images.
    EXPECT_TRUE(client.app->world().has_resource<client::resources::AssetHandles>());

    // The held screen: a full-size column holding one "Loading..." label in Orbitron 20 px.
    auto& world = client.app->world();
    const auto roots = world.query<engine::Entity>(engine::With<client::ecs::assets::LoadingUi>{}).entities();
    ASSERT_EQ(roots.size(), 1u);
    const auto root = roots.front();
    ASSERT_NE(world.get<engine::ui::Node>(root), nullptr);
    EXPECT_EQ(world.get<engine::ui::Node>(root)->flex_direction, engine::ui::FlexDirection::Column);
    const auto* children = world.get<engine::Children>(root);
    ASSERT_TRUE(children != nullptr && children->entities.size() == 1u);
    const auto label = children->entities.front();
    ASSERT_NE(world.get<engine::ui::Text>(label), nullptr);
    EXPECT_EQ(world.get<engine::ui::Text>(label)->text, "Loading...");
    EXPECT_EQ(world.get<engine::ui::TextFont>(label)->font,
              world.resource<client::assets::font::FontAssets>().orbitron);
    EXPECT_EQ(world.get<engine::ui::TextFont>(label)->font_size, 20.0f);
    EXPECT_EQ(world.get<engine::ui::TextColor>(label)->color,
              world.resource<client::assets::theme::Theme>().text_color.to_color());
}

TEST(StartupTheme, FileColoursReachTheClearColourAndTheTeamMaterials) {
    HeadlessClient client;
    const auto root = pack_without(client.home, "themes/default.json");
    client.home.write("pack/themes/default.json", R"({
    "perf_indicator_color": "#fff", "focus_color": "#fff", "background_color": "#102030",
    "text_color": "#eee", "text_box_background_color": "#000", "button_pressed_color": "#111",
    "button_border_color": "#222", "hover_background_color": "#333", "team1_color": "#ff000080",
    "team2_color": "#4080c0", "team3_color": "#0f0", "team4_color": "#00f", "neutral_color": "#f0f",
    "unknown_color": "#0ff", "error_color": "#f00"})");
    ::setenv("KELVA_ASSETS_PATH", root.c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(client.run_until_state(GameState::LoadingPass2));
    auto& world = client.app->world();
    const auto srgb = [](int r, int g, int b, int a) {
        return engine::Color::srgb(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                                   static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f);
    };
    EXPECT_EQ(world.resource<client::assets::theme::Theme>().background_color,
              (client::assets::theme::Srgba{16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f}));
    EXPECT_EQ(world.resource<engine::ClearColor>().color, srgb(0x10, 0x20, 0x30, 255));

    const auto& handles = world.resource<client::resources::AssetHandles>();
    const auto& materials = world.resource<engine::Assets<engine::ColorMaterial>>();
    const struct {
        const engine::Handle<engine::ColorMaterial>* material;
        engine::Color color;
    } cases[] = {
        {&handles.team1_material, srgb(255, 0, 0, 0x80)},
        {&handles.team2_material, srgb(0x40, 0x80, 0xc0, 255)},
        {&handles.team3_material, srgb(0, 255, 0, 255)},
        {&handles.team4_material, srgb(0, 0, 255, 255)},
        // Not the theme's neutral colour: a fixed grey.
        {&handles.neutral_material, engine::Color::srgb(0.5f, 0.5f, 0.5f, 1.0f)},
    };
    for (const auto& c : cases) {
        ASSERT_NE(materials.get(*c.material), nullptr);
        EXPECT_EQ(materials.get(*c.material)->color, c.color);
    }
}

// A small archive holding only some of the pack, entries named as given.
std::filesystem::path partial_zip(const test_support::TempDir& dir,
                                  const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<test_support::ZipInput> entries;
    for (const auto& [name, source] : files) entries.push_back({name, test_support::read_file(kAssetRoot / source)});
    const auto path = dir.path() / "partial.zip";
    test_support::write_zip(path, entries);
    return path;
}

TEST(StartupFailure, MissingZipEntriesHoldTheirLoadingState) {
    const std::vector<std::pair<std::string, std::string>> fonts = {
        {"assets/fonts/Orbitron-VariableFont_wght.ttf", "fonts/Orbitron-VariableFont_wght.ttf"},
        {"assets/fonts/Roboto-Light.ttf", "fonts/Roboto-Light.ttf"},
        {"assets/fonts/Roboto-Medium.ttf", "fonts/Roboto-Medium.ttf"},
    };
    const struct {
        const char* theme_entry;
        GameState held_in;
        const char* logged;
    } cases[] = {
        // No image is in the archive: the second pass waits behind its screen.
        {"assets/themes/default.json", GameState::LoadingPass2, "path not found: assets/textures/nebula.png"},
        // A theme outside "assets/" is never found: the first pass waits.
        {"themes/default.json", GameState::LoadingPass1, "path not found: assets/themes/default.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme_entry);
        HeadlessClient client;
        engine::log::Capture log;
        auto files = fonts;
        files.emplace_back(c.theme_entry, "themes/default.json");
        ::setenv("KELVA_ASSETS_FORMAT", "zip", 1);
        ::setenv("KELVA_ASSETS_PATH", partial_zip(client.home, files).c_str(), 1);
        ASSERT_TRUE(client.start());
        ASSERT_TRUE(client.run_until([&] { return log.contains_fragment(c.logged) && client.loads_settled(); }));
        client.frames(10);
        EXPECT_EQ(client.state(), c.held_in);
        EXPECT_TRUE(log.contains_fragment(c.logged));
        EXPECT_EQ(loading_ui_count(*client.app), c.held_in == GameState::LoadingPass2 ? 1u : 0u);
        EXPECT_EQ(client.app->world().has_resource<client::assets::theme::Theme>(),
                  c.held_in == GameState::LoadingPass2);
    }
}

TEST(StartupFailure, BrokenThemeHoldsTheFirstPass) {
    HeadlessClient client;
    engine::log::Capture log;
    const auto root = pack_without(client.home, "themes/default.json");
    client.home.write("pack/themes/default.json", "{\"focus_color\": \"#fff\", \"focus_color\": \"#000\"}");
    ::setenv("KELVA_ASSETS_PATH", root.c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(client.run_until([&] {
        return log.contains_fragment("Failed to load theme: duplicate field `focus_color`") && client.loads_settled();
    }));
    client.frames(10);
    EXPECT_EQ(client.state(), GameState::LoadingPass1);
    EXPECT_FALSE(client.app->world().has_resource<client::assets::theme::Theme>());
    EXPECT_TRUE(log.contains_fragment("Failed to load theme: duplicate field `focus_color`"));
}

TEST(StartupConfiguration, SettingsFileAndRelativeAssetPath) {
    HeadlessClient client;
    client.home.write("home/Library/Application Support/Kelva/settings.yml", "audio:\n  music: 0.80\n  effects: 0.1\n");
    ::setenv("KELVA_AUDIO_MUSIC", "0.25", 1);
    ASSERT_TRUE(client.start());
    const auto& settings = client.app->world().resource<client::settings::Settings>();
    EXPECT_FLOAT_EQ(settings.music, 0.25f);
    EXPECT_FLOAT_EQ(settings.effects, 0.1f);
    EXPECT_EQ(client.app->world().resource<client::resources::ApplicationConfiguration>().assets_path, "./assets");
}

TEST(StartupAssembly, WindowAndResourcesBeforeTheFirstFrame) {
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
    ASSERT_TRUE(client.start());
    auto& world = client.app->world();
    EXPECT_EQ(client.state(), GameState::LoadingPass1);

    EXPECT_EQ(world.resource<client::resources::ApplicationConfiguration>(),
              (client::resources::ApplicationConfiguration{"https://lobby.kelva.net", kAssetRoot.string(),
                                                           client::resources::AssetsFormat::Folder}));
    EXPECT_EQ(world.resource<client::settings::Settings>(), (client::settings::Settings{1.0f, 1.0f}));
    EXPECT_EQ(world.resource<client::resources::OwnId>().id, std::nullopt);
    const auto& hud = world.resource<client::resources::VisibleHudElements>();
    EXPECT_TRUE(hud.teamlist);
    EXPECT_TRUE(hud.messages);
    EXPECT_FALSE(hud.refit);
    EXPECT_TRUE(world.resource<client::resources::MessageBuffer>().messages.empty());

    auto windows = world.query<engine::Mut<engine::Window>>(engine::With<engine::PrimaryWindow>{});
    ASSERT_EQ(windows.count(), 1u);
    auto& window = std::get<0>(*windows.single()).bypass_change_detection();
    EXPECT_EQ(window.mode, engine::WindowMode::Windowed);
    EXPECT_EQ(window.physical_width(), 1280u);
    EXPECT_EQ(window.physical_height(), 720u);
    // The scale factor stays 1.0 whatever the display reports.
    window.resolution.platform_scale_factor = 2.0f;
    EXPECT_EQ(window.scale_factor(), 1.0f);
    EXPECT_EQ(window.width(), 1280.0f);
}

TEST(StartupAssembly, ClosingTheWindowEndsTheClientSuccessfully) {
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
    ASSERT_TRUE(client.start());
    client.frames(2);
    EXPECT_FALSE(client.app->exit_requested());
    engine::inject_close_request(client.app->world());
    client.frames(1);
    ASSERT_TRUE(client.app->exit_requested());
    EXPECT_EQ(client.app->exit_requested()->code, 0);
}

TEST(StartupAssembly, ADelayedSwitchTakesTheWholeClientToItsState) {
    HeadlessClient client;
    engine::log::Capture log;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(client.run_until_state(GameState::PreAuthentication));
    client.app->world().insert_resource(client::resources::SwitchGameStateTimer{
        engine::Timer::from_seconds(0.5f, engine::TimerMode::Once), GameState::Settings});
    client.frames(29);  // 29/60 s < 0.5 s
    EXPECT_EQ(client.state(), GameState::PreAuthentication);
    client.frames(4);
    EXPECT_EQ(client.state(), GameState::Settings);
    EXPECT_FALSE(client.app->world().has_resource<client::resources::SwitchGameStateTimer>());
    EXPECT_TRUE(log.contains(engine::log::Level::Info, "Game state timer, switching to Settings"));
}

TEST(StartupConfiguration, RelativeAssetPathIsResolvedAgainstTheStartingDirectory) {
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.filename().c_str(), 1);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(kAssetRoot.parent_path());
    const bool started = client.start();
    // Later reads must not depend on the working directory.
    std::filesystem::current_path(client.home.path());
    EXPECT_TRUE(started);
    const bool reached = started && client.run_until_state(GameState::PreAuthentication);
    std::filesystem::current_path(old);
    EXPECT_TRUE(reached);
}

}  // namespace
