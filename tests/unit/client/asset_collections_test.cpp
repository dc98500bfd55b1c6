// The four asset collections: the files each one requests and in which order, the fields they are
// built into, the two sheet layouts, and the internal checks that stop the client.

#include <gtest/gtest.h>

#include <algorithm>
#include <engine/assets/asset_plugin.hpp>
#include <engine/audio/audio.hpp>
#include <engine/core/asset.hpp>
#include <engine/render/render_plugin.hpp>
#include <string>
#include <vector>

#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme_assets.hpp"
#include "ecs/assets.hpp"
#include "support/temp_dir.hpp"

namespace {

using client::assets::audio::AudioAssets;
using client::assets::font::FontAssets;
using client::assets::texture::TextureAssets;
using client::assets::theme::Theme;
using client::assets::theme::ThemeAssets;

// An app with the asset server over an empty folder: every load is requested (and fails later),
// which is all these tests look at.
struct Collections : ::testing::Test {
    Collections() {
        app.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = dir.path(), .default_reader = {}, .loader_threads = 1}));
        engine::add_assets<engine::TextureAtlasLayout>(app);
        engine::register_image_and_font_loaders(app);
        engine::register_mp3_loader(app);
        client::assets::theme::register_theme_loader(app);
    }

    engine::AssetServer& server() { return app.world().resource_mut<engine::AssetServer>().bypass_change_detection(); }

    template <class T>
    std::vector<std::string> paths_of(const std::vector<engine::UntypedHandle>& handles) {
        std::vector<std::string> out;
        for (const auto& h : handles) out.push_back(server().path(h.typed<T>()));
        return out;
    }

    test_support::TempDir dir;
    engine::App app;
};

const std::vector<std::string> kFontPaths = {"fonts/Orbitron-VariableFont_wght.ttf", "fonts/Roboto-Light.ttf",
                                             "fonts/Roboto-Medium.ttf"};

struct SoundCase {
    client::assets::audio::SoundHandle AudioAssets::*field;
    const char* path;
};
// Must stay in the order in which the collection requests its files. The request test compares the
// list as a whole, and the build test pairs entry i with the handle at index i.
const std::vector<SoundCase> kSounds = {
    {&AudioAssets::silent_horizons, "audio/SilentHorizons_v1.2.1.mp3"},
    {&AudioAssets::endless_voyage, "audio/EndlessVoyage_v2.2.mp3"},
    {&AudioAssets::celestial_drift_2, "audio/CelestialDriftv2.1.mp3"},
    {&AudioAssets::ethereal_void, "audio/EtherealVoid_v2.2.mp3"},
    {&AudioAssets::celestial_drift_3, "audio/CelestialDriftv3.mp3"},
    {&AudioAssets::galactic_conquest, "audio/GalacticConquest_v2.2.2.mp3"},
    {&AudioAssets::beyond_the_stars, "audio/BeyondTheStarsv2.1.mp3"},
    {&AudioAssets::drone_alert, "audio/DroneAlert2.mp3"},
    {&AudioAssets::click, "audio/UI_Quirky21.mp3"},
    {&AudioAssets::laser_ricochet, "audio/Laser-Ricochet3.mp3"},
    {&AudioAssets::laser_shot, "audio/Laser-Shot-3.mp3"},
    {&AudioAssets::explosion, "audio/Explosion2.mp3"},
    {&AudioAssets::shield_up, "audio/Shield_up.mp3"},
    {&AudioAssets::shield_down, "audio/Shield_down.mp3"},
    {&AudioAssets::ship_engine, "audio/Ship_engine.mp3"},
    {&AudioAssets::ship_explosion, "audio/Space_ship_explosion.mp3"},
    {&AudioAssets::cloak_on, "audio/Space_ship_cloak_on.mp3"},
    {&AudioAssets::cloak_off, "audio/Space_ship_cloak_off.mp3"},
};

// The 51 image files in the order they are requested.
std::vector<std::string> image_paths() {
    std::vector<std::string> out;
    for (const char* n :
         {"nebula",      "armies",        "fuelstation",         "repair",       "team1_image",  "team2_image",
          "team3_image", "team4_image",   "planet_desert",       "planet_earth", "planet_gas",   "planet_gliese",
          "planet_ice",  "planet_jungle", "planet_lava",         "planet_rock",  "planet_toxic", "planet_trappist",
          "planet_wasp", "torpedo_sheet", "ship_explosion_sheet"}) {
        out.push_back(std::string("textures/") + n + ".png");
    }
    for (const char* faction : {"human", "glies", "trappist", "wasp", "pirate"}) {
        for (const char* type : {"sc", "ds", "cs", "as", "bs", "sb"}) {
            out.push_back(std::string("textures/") + faction + "_" + type + ".png");
        }
    }
    return out;
}

struct ImageCase {
    client::assets::texture::ImageHandle TextureAssets::*field;
    const char* path;
};
// A sample of 13 fields, not the full set: some of the single images and one ship from each
// faction. The order carries no meaning here, since each entry is checked by its path alone. The
// complete file list is covered by image_paths().
const std::vector<ImageCase> kImages = {
    {&TextureAssets::nebula, "textures/nebula.png"},
    {&TextureAssets::repair, "textures/repair.png"},
    {&TextureAssets::team1_image, "textures/team1_image.png"},
    {&TextureAssets::team4_image, "textures/team4_image.png"},
    {&TextureAssets::planet_toxic, "textures/planet_toxic.png"},
    {&TextureAssets::planet_wasp, "textures/planet_wasp.png"},
    {&TextureAssets::torpedo_sheet, "textures/torpedo_sheet.png"},
    {&TextureAssets::ship_explosion_sheet, "textures/ship_explosion_sheet.png"},
    {&TextureAssets::human_sc, "textures/human_sc.png"},
    {&TextureAssets::glies_cs, "textures/glies_cs.png"},
    {&TextureAssets::trappist_as, "textures/trappist_as.png"},
    {&TextureAssets::wasp_bs, "textures/wasp_bs.png"},
    {&TextureAssets::pirate_sb, "textures/pirate_sb.png"},
};

TEST_F(Collections, EachRequestsItsFilesInFieldOrder) {
    auto& world = app.world();
    EXPECT_EQ(paths_of<engine::Font>(FontAssets::load(world)), kFontPaths);
    EXPECT_EQ(paths_of<Theme>(ThemeAssets::load(world)), std::vector<std::string>{"themes/default.json"});

    std::vector<std::string> sounds;
    for (const auto& c : kSounds) sounds.push_back(c.path);
    EXPECT_EQ(paths_of<engine::AudioSource>(AudioAssets::load(world)), sounds);

    // The two layouts are not files: 51 images for 53 fields.
    EXPECT_EQ(paths_of<engine::Image>(TextureAssets::load(world)), image_paths());
    EXPECT_EQ(world.resource<engine::Assets<engine::TextureAtlasLayout>>().size(), 0u);
}

TEST_F(Collections, BuiltFromTheSameHandlesWithTheLayoutsAdded) {
    auto& world = app.world();
    const auto font_handles = FontAssets::load(world);
    const auto sound_handles = AudioAssets::load(world);
    const auto image_handles = TextureAssets::load(world);
    const auto theme_handles = ThemeAssets::load(world);

    const FontAssets fonts = client::assets::font::create_font_assets(world);
    EXPECT_EQ(fonts.orbitron, font_handles[0].typed<engine::Font>());
    EXPECT_EQ(fonts.roboto_light, font_handles[1].typed<engine::Font>());
    EXPECT_EQ(fonts.roboto_medium, font_handles[2].typed<engine::Font>());
    EXPECT_EQ(client::assets::theme::create_theme_assets(world).theme, theme_handles[0].typed<Theme>());

    const AudioAssets sounds = client::assets::audio::create_audio_assets(world);
    for (std::size_t i = 0; i < kSounds.size(); ++i) {
        EXPECT_EQ(server().path(sounds.*kSounds[i].field), kSounds[i].path);
        EXPECT_EQ(sounds.*kSounds[i].field, sound_handles[i].typed<engine::AudioSource>()) << kSounds[i].path;
    }

    const TextureAssets textures = client::assets::texture::create_texture_assets(world);
    for (const auto& c : kImages) EXPECT_EQ(server().path(textures.*c.field), c.path);
    EXPECT_EQ(textures.nebula, image_handles.front().typed<engine::Image>());
    EXPECT_EQ(textures.pirate_sb, image_handles.back().typed<engine::Image>());

    const auto& layouts = world.resource<engine::Assets<engine::TextureAtlasLayout>>();
    EXPECT_EQ(layouts.size(), 2u);
    const auto* torpedo = layouts.get(textures.torpedo_layout);
    const auto* explosion = layouts.get(textures.ship_explosion_layout);
    ASSERT_NE(torpedo, nullptr);
    ASSERT_NE(explosion, nullptr);
    // Each layout spans its whole sheet (1920 x 64 and 3584 x 3584 pixels in the pack).
    EXPECT_EQ(torpedo->width, 30u * 64u);
    EXPECT_EQ(torpedo->height, 64u);
    EXPECT_EQ(explosion->width, 7u * 512u);
    EXPECT_EQ(explosion->height, 7u * 512u);
    ASSERT_EQ(torpedo->len(), 30u);
    EXPECT_EQ(torpedo->textures.front(), (engine::URect{0, 0, 64, 64}));
    EXPECT_EQ(torpedo->textures.back(), (engine::URect{29 * 64, 0, 64, 64}));
    ASSERT_EQ(explosion->len(), 49u);
    EXPECT_EQ(explosion->textures[6], (engine::URect{6 * 512, 0, 512, 512}));
    EXPECT_EQ(explosion->textures[7], (engine::URect{0, 512, 512, 512}));
    EXPECT_EQ(explosion->textures[48], (engine::URect{6 * 512, 6 * 512, 512, 512}));
}

// Each table names every handle field of its collection once: as many distinct fields as files
// (51 images, 18 sounds, 3 fonts, the theme), so no field is loaded twice or left without a file.
TEST(CollectionTables, EveryFileHasItsOwnField) {
    const auto distinct_fields = [](auto files) {
        std::vector<decltype(files.front().member)> fields;
        for (const auto& f : files) {
            if (std::find(fields.begin(), fields.end(), f.member) == fields.end()) fields.push_back(f.member);
        }
        return fields.size();
    };
    EXPECT_EQ(distinct_fields(TextureAssets::files()), 51u);
    EXPECT_EQ(distinct_fields(AudioAssets::files()), 18u);
    EXPECT_EQ(distinct_fields(FontAssets::files()), 3u);
    EXPECT_EQ(distinct_fields(ThemeAssets::files()), 1u);
}

// Runs `system` once in an update of `app`.
void run_once(engine::App& app, engine::SystemFn system) {
    app.add_system(engine::Phase::Update, std::move(system), "under_test");
    app.update_secs(1.0 / 60.0);
}

TEST(CollectionsDeathTest, InternalChecksStopTheClientWithStatus101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto stops = [](const std::function<void(engine::App&)>& body) {
        return [body] {
            engine::App app;
            body(app);
        };
    };
    // No asset server at all.
    EXPECT_EXIT(stops([](engine::App& app) { (void)FontAssets::load(app.world()); })(), ::testing::ExitedWithCode(101),
                "Cannot get AssetServer");
    EXPECT_EXIT(stops([](engine::App& app) { (void)client::assets::audio::create_audio_assets(app.world()); })(),
                ::testing::ExitedWithCode(101), "Cannot get AssetServer");
    // An asset server but no store for the sheet layouts.
    EXPECT_EXIT(stops([](engine::App& app) {
                    app.add_plugin(engine::AssetPlugin(
                        engine::AssetSettings{.file_path = "/nonexistent", .default_reader = {}, .loader_threads = 1}));
                    (void)client::assets::texture::create_texture_assets(app.world());
                })(),
                ::testing::ExitedWithCode(101), "Cannot get TextureAtlasLayout assets");
    // Leaving the first pass without a loaded theme: no collection, or a handle whose asset is absent.
    EXPECT_EXIT(stops([](engine::App& app) { run_once(app, client::ecs::assets::init_theme_resource); })(),
                ::testing::ExitedWithCode(101), "Failed to get default theme");
    EXPECT_EXIT(stops([](engine::App& app) {
                    engine::add_assets<Theme>(app);
                    auto handle = app.world().resource_mut<engine::Assets<Theme>>().bypass_change_detection().reserve();
                    app.insert_resource(ThemeAssets{handle});
                    run_once(app, client::ecs::assets::init_theme_resource);
                })(),
                ::testing::ExitedWithCode(101), "Failed to get default theme");
}

}  // namespace
