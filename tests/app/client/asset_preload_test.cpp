// Every asset file is requested as the client is built, before its first frame: the first
// pass's, then the rest biggest first; the loading states still wait for their own collections only and follow one
// another in order, and a file that fails still holds the state whose collection names it.

#include <gtest/gtest.h>

#include <engine/core/log.hpp>
#include <engine/render/image.hpp>
#include <map>
#include <set>

#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme_assets.hpp"
#include "ecs/assets.hpp"
#include "support/headless_client.hpp"

namespace {

using client::ecs::assets::PreloadedAssets;
using client::game_state::GameState;
using client_test::HeadlessClient;

const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;
const std::filesystem::path kAssetZip = KELVA_ASSET_ZIP;

// Every file path of the four collections.
std::set<std::string> collection_paths() {
    std::set<std::string> out;
    for (const auto& f : client::assets::font::FontAssets::files()) out.emplace(f.path);
    for (const auto& f : client::assets::theme::ThemeAssets::files()) out.emplace(f.path);
    for (const auto& f : client::assets::texture::TextureAssets::files()) out.emplace(f.path);
    for (const auto& f : client::assets::audio::AudioAssets::files()) out.emplace(f.path);
    return out;
}

// The preloaded handles by path: the ids the collections must hold.
std::map<std::string, std::uint64_t> preloaded_ids(engine::World& world) {
    const auto& server = world.resource<engine::AssetServer>();
    std::map<std::string, std::uint64_t> out;
    for (const auto& h : world.resource<PreloadedAssets>().handles) {
        std::string path;
        if (auto image = h.typed<engine::Image>()) path = server.path(image);
        if (auto font = h.typed<engine::Font>()) path = server.path(font);
        if (auto sound = h.typed<engine::AudioSource>()) path = server.path(sound);
        if (auto theme = h.typed<client::assets::theme::Theme>()) path = server.path(theme);
        out.emplace(path, h.id());
    }
    return out;
}

template <class Collection, class T>
void expect_same_handles(engine::World& world, std::span<const client::assets::AssetFile<Collection, T>> files,
                         const std::map<std::string, std::uint64_t>& ids) {
    const auto& collection = world.resource<Collection>();
    for (const auto& f : files) {
        const auto it = ids.find(std::string(f.path));
        ASSERT_NE(it, ids.end()) << f.path;
        EXPECT_EQ((collection.*f.member).id(), it->second) << f.path;
    }
}

class StartupPreload : public ::testing::TestWithParam<const char*> {};

TEST_P(StartupPreload, EveryFileIsRequestedBeforeTheFirstFrameBiggestFirst) {
    const bool zip = std::string(GetParam()) == "zip";
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_FORMAT", GetParam(), 1);
    ::setenv("KELVA_ASSETS_PATH", (zip ? kAssetZip : kAssetRoot).c_str(), 1);
    ASSERT_TRUE(client.start());
    auto& world = client.app->world();
    ASSERT_TRUE(world.has_resource<PreloadedAssets>());
    const auto& handles = world.resource<PreloadedAssets>().handles;
    ASSERT_EQ(handles.size(), 3u + 1u + 51u + 18u);
    const auto& server = world.resource<engine::AssetServer>();
    for (const auto& h : handles) EXPECT_NE(server.load_state(h), engine::LoadState::NotLoaded);

    auto ids = preloaded_ids(world);
    std::set<std::string> paths;
    for (const auto& [path, id] : ids) paths.insert(path);
    EXPECT_EQ(paths, collection_paths());
    // The first pass's four files come first, then the two big sheets, so that with the loader's
    // eight threads each sheet starts at once on a thread of its own.
    ASSERT_GE(handles.size(), 6u);
    std::set<std::string> first_four;
    for (std::size_t i = 0; i < 4; ++i) {
        if (auto font = handles[i].typed<engine::Font>()) first_four.insert(server.path(font));
        if (auto theme = handles[i].typed<client::assets::theme::Theme>()) first_four.insert(server.path(theme));
    }
    EXPECT_EQ(first_four, (std::set<std::string>{"fonts/Orbitron-VariableFont_wght.ttf", "fonts/Roboto-Light.ttf",
                                                 "fonts/Roboto-Medium.ttf", "themes/default.json"}));
    EXPECT_EQ(server.path(handles[4].typed<engine::Image>()), "textures/ship_explosion_sheet.png");
    EXPECT_EQ(server.path(handles[5].typed<engine::Image>()), "textures/nebula.png");

    // The collections, requested again by the loading states, hold the preloaded handles.
    ASSERT_TRUE(client.run_until_state(GameState::PreAuthentication));
    expect_same_handles(world, client::assets::font::FontAssets::files(), ids);
    expect_same_handles(world, client::assets::theme::ThemeAssets::files(), ids);
    expect_same_handles(world, client::assets::texture::TextureAssets::files(), ids);
    expect_same_handles(world, client::assets::audio::AudioAssets::files(), ids);
}

INSTANTIATE_TEST_SUITE_P(FolderAndZip, StartupPreload, ::testing::Values("folder", "zip"));

TEST(StartupPreloadOrder, TheLoadingStatesStillFollowOneAnother) {
    HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
    ASSERT_TRUE(client.start());
    std::vector<GameState> seen{client.state()};
    std::size_t loading_screens_in_pass2 = 0;
    ASSERT_TRUE(client.run_until([&] {
        const auto now = client.state();
        if (now != seen.back()) seen.push_back(now);
        if (now == GameState::LoadingPass2) {
            loading_screens_in_pass2 += client.app->world().query<const client::ecs::assets::LoadingUi>().count();
        }
        return now == GameState::PreAuthentication;
    }));
    EXPECT_EQ(seen,
              (std::vector<GameState>{GameState::LoadingPass1, GameState::LoadingPass2, GameState::PreAuthentication}));
    EXPECT_GE(loading_screens_in_pass2, 1u) << "the loading screen is shown for at least one frame";
}

TEST(StartupPreloadFailure, AMissingFontHoldsTheFirstPassThoughLaterFilesLoaded) {
    HeadlessClient client;
    engine::log::Capture log;
    const auto root = test_support::mirror_without(kAssetRoot, client.home.path() / "pack", "fonts/Roboto-Light.ttf");
    ::setenv("KELVA_ASSETS_PATH", root.c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(
        client.run_until([&] { return log.contains_fragment("fonts/Roboto-Light.ttf") && client.loads_settled(); }));
    client.frames(10);
    auto& world = client.app->world();
    EXPECT_EQ(client.state(), GameState::LoadingPass1);
    EXPECT_FALSE(world.has_resource<client::assets::font::FontAssets>());
    EXPECT_FALSE(world.has_resource<client::assets::theme::Theme>());
    EXPECT_FALSE(world.has_resource<client::assets::texture::TextureAssets>());
    EXPECT_EQ(world.query<const client::ecs::assets::LoadingUi>().count(), 0u) << "a blank window";
    // The second pass's files were loaded meanwhile; only the first pass's collection is incomplete.
    const auto& server = world.resource<engine::AssetServer>();
    std::size_t loaded = 0, failed = 0;
    for (const auto& h : world.resource<PreloadedAssets>().handles) {
        loaded += server.load_state(h) == engine::LoadState::Loaded;
        failed += server.load_state(h) == engine::LoadState::Failed;
    }
    EXPECT_EQ(failed, 1u);
    EXPECT_EQ(loaded, 3u + 1u + 51u + 18u - 1u);
    EXPECT_EQ(log.count("Failed to load asset \"fonts/Roboto-Light.ttf\": path not found: fonts/Roboto-Light.ttf"), 1u);
}

TEST(StartupPreloadFailure, AMissingTextureIsLoggedOnceAndHoldsTheLoadingScreen) {
    HeadlessClient client;
    engine::log::Capture log;
    const auto root = test_support::mirror_without(kAssetRoot, client.home.path() / "pack", "textures/nebula.png");
    ::setenv("KELVA_ASSETS_PATH", root.c_str(), 1);
    ASSERT_TRUE(client.start());
    ASSERT_TRUE(client.run_until_state(GameState::LoadingPass2));
    ASSERT_TRUE(client.run_until([&] { return log.contains_fragment("nebula") && client.loads_settled(); }));
    client.frames(10);
    EXPECT_EQ(client.state(), GameState::LoadingPass2);
    EXPECT_EQ(client.app->world().query<const client::ecs::assets::LoadingUi>().count(), 1u);
    EXPECT_FALSE(client.app->world().has_resource<client::assets::texture::TextureAssets>());
    // Requested at start and again by the second pass: one load, one failure.
    EXPECT_EQ(log.count("Failed to load asset \"textures/nebula.png\": path not found: textures/nebula.png"), 1u);
}

}  // namespace
