// The shell's feedback and keys in a whole headless client: indicators and UI camera after
// loading, a notification for 3 s, and the keyboard reaching the settings screen and quitting.

#include <gtest/gtest.h>

#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/ui/text.hpp>

#include "assets/font.hpp"
#include "ecs/login/preauth_ui.hpp"
#include "ecs/perf_indicator.hpp"
#include "ecs/settings.hpp"
#include "resources.hpp"
#include "support/headless_client.hpp"
#include "ui/mod.hpp"
#include "ui/settings_button.hpp"

namespace {

using client::game_state::GameState;
using client_test::HeadlessClient;

struct ShellClient : HeadlessClient {
    void reach_start_screen() {
        ::setenv("KELVA_ASSETS_PATH", KELVA_ASSET_ROOT, 1);
        ASSERT_TRUE(start());
        ASSERT_TRUE(run_until_state(GameState::PreAuthentication));
        // The tests build their own widgets on the start screen: the pre-login screen goes first.
        for (auto e :
             app->world().query<engine::Entity>(engine::With<client::ecs::login::preauth_ui::PreLoginUi>{}).entities())
            app->world().despawn(e);
    }
    engine::World& world() { return app->world(); }
    std::vector<engine::Entity> named(const std::string& name) {
        std::vector<engine::Entity> out;
        for (auto [e, n] : world().query<engine::Entity, const engine::Name>())
            if (n.value == name) out.push_back(e);
        return out;
    }
    template <class Marker>
    std::string text_of() {
        auto only = world().query<const engine::ui::Text>(engine::With<Marker>{}).single();
        return only ? std::get<0>(*only).text : "<not exactly one>";
    }
};

TEST(ShellClient, IndicatorsAndTheUiCameraAreThereAfterLoading) {
    ShellClient c;
    c.reach_start_screen();
    c.frames(3);
    ASSERT_EQ(c.named("UI Camera").size(), 1u);
    const auto* camera = c.world().get<engine::Camera>(c.named("UI Camera")[0]);
    EXPECT_EQ(camera->order, 2);
    EXPECT_EQ(c.named("FPS").size(), 1u);
    EXPECT_EQ(c.named("RTT").size(), 1u);
    const std::string fps = c.text_of<client::ecs::perf_indicator::FpsText>();
    EXPECT_NE(fps, "-");
    EXPECT_EQ(fps.size() - fps.find('.'), 3u) << fps;  // two decimals
    // The round-trip time exists from start-up at 0.0, before any game server answered.
    EXPECT_EQ(c.text_of<client::ecs::perf_indicator::RttText>(), "0.00ms");
}

TEST(ShellClient, ANotificationShowsForThreeSecondsAndIsGone) {
    ShellClient c;
    c.reach_start_screen();
    c.world().write_message(client::resources::NotificationMessage{"Connection timeout", true});
    c.frames(1);
    ASSERT_EQ(c.named("Dialog").size(), 1u);
    const auto label = c.world().children_of(c.named("Dialog")[0]).at(0);
    EXPECT_EQ(c.world().get<engine::ui::Text>(label)->text, "Connection timeout");
    EXPECT_EQ(c.world().get<engine::ui::TextColor>(label)->color,
              c.world().resource<client::assets::theme::Theme>().error_color.to_color());
    c.frames(170);  // 2.85 s more
    EXPECT_EQ(c.named("Dialog").size(), 1u);
    c.frames(12);  // past 3 s
    EXPECT_TRUE(c.named("Dialog").empty());
}

TEST(ShellClient, TabAndEnterOpenTheSettingsScreenAndCtrlQQuitsWithSuccess) {
    ShellClient c;
    c.reach_start_screen();
    engine::Commands commands(c.world());
    auto root = client::ui::spawn_bundle(commands, client::ui::ui_layout(engine::ui::FlexDirection::Column));
    const auto button =
        client::ui::settings_button::spawn_settings_button(
            commands, root.id(), c.world().resource<client::assets::font::FontAssets>(),
            c.world().resource<client::assets::theme::Theme>(), static_cast<std::uint8_t>(GameState::PreAuthentication))
            .id();
    c.world().flush_commands();
    c.frames(2);

    c.key(engine::KeyCode::Tab);
    ASSERT_TRUE(c.world().has_resource<client::resources::FocusElement>());
    EXPECT_EQ(c.world().resource<client::resources::FocusElement>().entity, button);
    c.key(engine::KeyCode::Enter);
    c.frames(1);
    EXPECT_EQ(c.state(), GameState::Settings);
    EXPECT_EQ(c.world().query<const client::ecs::settings::SettingsUi>().count(), 1u);
    // The start screen is left as a real screen leaves: its widgets and the focus go.
    c.world().despawn(root.id());
    c.world().remove_resource<client::resources::FocusElement>();

    // Shift+Tab from no focus takes the largest order: the settings screen's back button.
    engine::inject_key(c.world(), engine::KeyCode::ShiftLeft, engine::ButtonState::Pressed);
    c.key(engine::KeyCode::Tab);
    engine::inject_key(c.world(), engine::KeyCode::ShiftLeft, engine::ButtonState::Released);
    c.frames(1);
    ASSERT_TRUE(c.world().has_resource<client::resources::FocusElement>());
    EXPECT_EQ(c.world().resource<client::resources::FocusElement>().entity, c.named("Back button").at(0));

    engine::inject_key(c.world(), engine::KeyCode::ControlLeft, engine::ButtonState::Pressed);
    c.key(engine::KeyCode::KeyQ);
    ASSERT_TRUE(c.app->exit_requested());
    EXPECT_EQ(c.app->exit_requested()->code, 0);
}

}  // namespace
