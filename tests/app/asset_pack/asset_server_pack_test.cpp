// Loads the whole generated pack through the engine's asset server, the way the client does:
// once from the folder and once from the zip archive through the client's zip reader; the theme
// goes through the client's theme loader.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/theme.hpp"
#include "assets/zip_asset_reader.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/app.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "support/wait.hpp"

namespace {

namespace theme = client::assets::theme;

std::vector<std::string> paths_with(const std::string& prefix, const std::vector<std::string>& names,
                                    const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(prefix + n + suffix);
    return out;
}

struct Pack {
    std::vector<std::string> fonts = {"fonts/Orbitron-VariableFont_wght.ttf", "fonts/Roboto-Light.ttf",
                                      "fonts/Roboto-Medium.ttf"};
    std::vector<std::string> sounds =
        paths_with("audio/",
                   {"SilentHorizons_v1.2.1", "EndlessVoyage_v2.2", "CelestialDriftv2.1", "EtherealVoid_v2.2",
                    "CelestialDriftv3", "GalacticConquest_v2.2.2", "BeyondTheStarsv2.1", "DroneAlert2", "UI_Quirky21",
                    "Laser-Ricochet3", "Laser-Shot-3", "Explosion2", "Shield_up", "Shield_down", "Ship_engine",
                    "Space_ship_explosion", "Space_ship_cloak_on", "Space_ship_cloak_off"},
                   ".mp3");
    std::vector<std::string> images = [] {
        auto v = paths_with(
            "textures/",
            {"nebula",      "armies",        "fuelstation",         "repair",       "team1_image",  "team2_image",
             "team3_image", "team4_image",   "planet_desert",       "planet_earth", "planet_gas",   "planet_gliese",
             "planet_ice",  "planet_jungle", "planet_lava",         "planet_rock",  "planet_toxic", "planet_trappist",
             "planet_wasp", "torpedo_sheet", "ship_explosion_sheet"},
            ".png");
        for (const char* f : {"human", "glies", "trappist", "wasp", "pirate"})
            for (const char* c : {"sc", "ds", "cs", "as", "bs", "sb"})
                v.push_back(std::string("textures/") + f + "_" + c + ".png");
        return v;
    }();
};

enum class Source { Folder, Zip };

class AssetServerPackTest : public ::testing::TestWithParam<Source> {};

TEST_P(AssetServerPackTest, EveryFileLoadsIntoItsStore) {
    engine::AssetSettings settings{.file_path = KELVA_ASSET_ROOT, .default_reader = {}, .loader_threads = 4};
    if (GetParam() == Source::Zip) {
        auto opened = client::ZipFileAssetReader::open(KELVA_ASSET_ZIP);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<client::ZipFileAssetReader>>(opened))
            << std::get<std::string>(opened);
        auto reader = std::make_shared<std::unique_ptr<client::ZipFileAssetReader>>(
            std::move(std::get<std::unique_ptr<client::ZipFileAssetReader>>(opened)));
        settings.default_reader = [reader]() -> std::unique_ptr<engine::AssetReader> { return std::move(*reader); };
    }
    engine::App app;
    app.add_plugin(engine::AssetPlugin(settings));
    engine::register_image_and_font_loaders(app);
    engine::register_mp3_loader(app);
    const Pack pack;
    auto& server = app.world().resource_mut<engine::AssetServer>().bypass_change_detection();
    std::vector<engine::UntypedHandle> handles;
    std::vector<std::string> paths;
    for (const auto& p : pack.fonts) handles.push_back(server.load<engine::Font>(app.world(), p)), paths.push_back(p);
    for (const auto& p : pack.sounds)
        handles.push_back(server.load<engine::AudioSource>(app.world(), p)), paths.push_back(p);
    const auto earth = server.load<engine::Image>(app.world(), "textures/planet_earth.png");
    for (const auto& p : pack.images) handles.push_back(server.load<engine::Image>(app.world(), p)), paths.push_back(p);
    ASSERT_EQ(handles.size(), 72u);

    auto settled = [&] {
        const auto& s = app.world().resource<engine::AssetServer>();
        for (const auto& h : handles)
            if (s.load_state(h) == engine::LoadState::Loading || s.load_state(h) == engine::LoadState::NotLoaded)
                return false;
        return true;
    };
    test_support::wait_until(
        [&] {
            if (settled()) return true;
            app.update_secs(1.0 / 60.0);
            return false;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(2));
    const auto& s = app.world().resource<engine::AssetServer>();
    for (std::size_t i = 0; i < handles.size(); ++i)
        EXPECT_EQ(s.load_state(handles[i]), engine::LoadState::Loaded) << paths[i];
    const auto* img = app.world().resource<engine::Assets<engine::Image>>().get(earth);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 512u) << "planets are scaled by this width";
}

TEST_P(AssetServerPackTest, ThemeLoadsWithTheClientsLoader) {
    std::unique_ptr<engine::AssetReader> reader;
    if (GetParam() == Source::Zip) {
        auto opened = client::ZipFileAssetReader::open(KELVA_ASSET_ZIP);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<client::ZipFileAssetReader>>(opened));
        reader = std::move(std::get<std::unique_ptr<client::ZipFileAssetReader>>(opened));
    } else {
        reader = std::make_unique<engine::FileAssetReader>(KELVA_ASSET_ROOT);
    }
    auto bytes = reader->read("themes/default.json");
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(bytes)) << "the Zstandard entry reads";
    auto loaded = theme::load_theme(std::get<std::vector<std::uint8_t>>(bytes));
    ASSERT_TRUE(std::holds_alternative<theme::Theme>(loaded)) << std::get<theme::ThemeLoaderError>(loaded).to_string();
    for (std::size_t i = 0; i < theme::field_names().size(); ++i)
        EXPECT_GT(theme::field(std::get<theme::Theme>(loaded), i).alpha, 0.5f)
            << theme::field_names()[i] << " is visible";
}

INSTANTIATE_TEST_SUITE_P(Sources, AssetServerPackTest, ::testing::Values(Source::Folder, Source::Zip),
                         [](const auto& info) { return info.param == Source::Folder ? "Folder" : "Zip"; });

}  // namespace
