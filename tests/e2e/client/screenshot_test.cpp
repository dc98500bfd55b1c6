// The client's window under the offscreen video driver: 1280 x 720, the "Loading..." screen on the
// theme's background colour, and the settings screen with a hovered button and a notification. The pictures are written
// beside the test for viewing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <engine/core/query.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/ui/node.hpp>

#include "assets/theme.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"

namespace {

using client::game_state::GameState;

const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;

// A mirror of the pack without one file, so that the client stays on its loading screen.
std::filesystem::path pack_without(const test_support::TempDir& dir, const std::string& missing) {
    return test_support::mirror_without(kAssetRoot, dir.path() / "pack", missing);
}

bool near(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
    }
    return true;
}

TEST(ClientWindow, LoadingScreenOnTheThemeBackground) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    client_test::HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", pack_without(client.home, "textures/nebula.png").c_str(), 1);
    client::Backends backends;
    backends.window = engine::sdl_window_backend();
    backends.audio = engine::AudioPlugin::Device::Null;
    auto built = client::build_app(std::nullopt, backends);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<engine::App>>(built));
    client.app = std::move(std::get<std::unique_ptr<engine::App>>(built));
    ASSERT_TRUE(client.run_until_state(GameState::LoadingPass2));
    ASSERT_TRUE(client.run_until([&] { return client.loads_settled(); }));
    client.frames(3);
    ASSERT_EQ(client.state(), GameState::LoadingPass2);

    auto& world = client.app->world();
    const auto shot = engine::capture_window(world);
    ASSERT_TRUE(shot.has_value());
    engine::save_screenshot(world, "client_loading_screen.png");
    EXPECT_EQ(shot->width(), 1280u);
    EXPECT_EQ(shot->height(), 720u);

    const auto& theme = world.resource<client::assets::theme::Theme>();
    const auto background = theme.background_color.to_color().to_srgb_u8();
    EXPECT_TRUE(near(shot->pixel(5, 5), background));
    EXPECT_TRUE(near(shot->pixel(1270, 710), background));
    // The text sits in the middle of the window: some pixels there differ from the background.
    int text_pixels = 0;
    for (std::uint32_t y = 330; y < 390; ++y) {
        for (std::uint32_t x = 540; x < 740; ++x) text_pixels += !near(shot->pixel(x, y), background);
    }
    EXPECT_GT(text_pixels, 50);
}

TEST(ClientWindow, SettingsScreenWithHoverAndANotification) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    client_test::HeadlessClient client;
    ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
    client::Backends backends;
    backends.window = engine::sdl_window_backend();
    backends.audio = engine::AudioPlugin::Device::Null;
    auto built = client::build_app(std::nullopt, backends);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<engine::App>>(built));
    client.app = std::move(std::get<std::unique_ptr<engine::App>>(built));
    ASSERT_TRUE(client.run_until_state(GameState::PreAuthentication));
    auto& world = client.app->world();
    engine::set_next_state(world, GameState::Settings);
    world.write_message(client::resources::NotificationMessage{"Could not reach the lobby service", true});
    client.frames(3);
    ASSERT_EQ(client.state(), GameState::Settings);

    engine::Entity back = engine::Entity::null();
    for (auto [e, name] : world.query<engine::Entity, const engine::Name>()) {
        if (name.value == "Back button") back = e;
    }
    const auto at = client.center(back);
    engine::inject_cursor(world, at);
    client.frames(3);

    const auto shot = engine::capture_window(world);
    ASSERT_TRUE(shot.has_value());
    engine::save_screenshot(world, "client_settings_screen.png");
    const auto& theme = world.resource<client::assets::theme::Theme>();
    // The hovered back button shows the hover colour beside its label.
    const auto& node = *world.get<engine::ui::ComputedNode>(back);
    const auto inside = shot->pixel(static_cast<std::uint32_t>(node.position.x + 6), static_cast<std::uint32_t>(at.y));
    EXPECT_TRUE(near(inside, theme.hover_background_color.to_color().to_srgb_u8()));
    // The notification dialog: margins of 75% and 5% of the window width, 5% of its height tall.
    const auto dialog = shot->pixel(1280 * 75 / 100 + 8, 1280 * 5 / 100 + 720 * 5 / 200);
    EXPECT_TRUE(near(dialog, theme.text_box_background_color.to_color().to_srgb_u8()));
}

}  // namespace
