// Shell features in a whole headless client: notifications, keyboard focus and global keys, the
// message box and the performance indicators.

#include <gtest/gtest.h>

#include <engine/audio/audio.hpp>
#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/ui/text.hpp>
#include <limits>
#include <model/moving.hpp>
#include <model/ship.hpp>

#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "components.hpp"
#include "ecs/login/preauth_ui.hpp"
#include "ecs/messages.hpp"
#include "ecs/music.hpp"
#include "ecs/perf_indicator.hpp"
#include "resources.hpp"
#include "settings.hpp"
#include "sound.hpp"
#include "support/headless_client.hpp"
#include "ui/mod.hpp"

namespace {

using client::game_state::GameState;
using client_test::HeadlessClient;
using engine::KeyCode;

// These tests start a whole client, act on it from outside and compare the resulting entities with
// exact values. The ShellClient constructor loads the assets and stops at PreAuthentication; a
// test then writes messages, injects keys, swaps resources or changes the state, runs frames so
// the systems react, and queries the world. The focus tests share a small screen built by
// spawn_focus_screen. Entities spawned through Commands have to be flushed before a test touches
// them, and an injected modifier key stays down until its release is injected.
const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;

struct ShellClient : HeadlessClient {
    ShellClient() {
        ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
        EXPECT_TRUE(start());
        EXPECT_TRUE(run_until_state(GameState::PreAuthentication));
        // The tests build their own widgets on the start screen: the pre-login screen goes first.
        for (auto e :
             app->world().query<engine::Entity>(engine::With<client::ecs::login::preauth_ui::PreLoginUi>{}).entities())
            app->world().despawn(e);
    }
    engine::World& world() { return app->world(); }
    const client::assets::theme::Theme& theme() { return world().resource<client::assets::theme::Theme>(); }

    std::vector<engine::Entity> named(const std::string& name) {
        std::vector<engine::Entity> out;
        for (auto [e, n] : world().query<engine::Entity, const engine::Name>()) {
            if (n.value == name) out.push_back(e);
        }
        return out;
    }
    std::string text_of_child(engine::Entity parent) {
        for (auto c : world().children_of(parent)) {
            if (const auto* t = world().get<engine::ui::Text>(c)) return t->text;
        }
        return {};
    }
};

TEST(Notification, ShownForThreeSecondsInTheRightColour) {
    ShellClient c;
    c.world().write_message(client::resources::NotificationMessage{"Connection timeout", true});
    c.world().write_message(client::resources::NotificationMessage{"Welcome", false});
    c.frames(2);
    auto dialogs = c.named("Dialog");
    ASSERT_EQ(dialogs.size(), 2u);
    for (auto d : dialogs) {
        EXPECT_EQ(c.world().get<engine::ui::BorderColor>(d)->left, c.theme().error_color.to_color());
        const auto label = c.world().children_of(d).at(0);
        const auto& color = c.world().get<engine::ui::TextColor>(label)->color;
        const bool is_error = c.text_of_child(d) == "Connection timeout";
        EXPECT_EQ(color, (is_error ? c.theme().error_color : c.theme().text_color).to_color());
        EXPECT_EQ(c.world().get<engine::ui::TextFont>(label)->font_size, 18.0f);
    }
    // 2.75 s of game time later they are still there; at 3 s they are gone.
    for (int i = 0; i < 10; ++i) c.app->update_secs(0.25);
    EXPECT_EQ(c.named("Dialog").size(), 2u);
    c.app->update_secs(0.25);
    c.app->update_secs(0.25);
    EXPECT_EQ(c.named("Dialog").size(), 0u);
}

// A screen of three focusable buttons (orders 3, 1, 2) and a default button.
struct FocusScreen {
    engine::Entity first, second, third, default_button;
    int default_enters = 0;
    std::vector<client::ui::KeyEvent> second_keys;
};

FocusScreen spawn_focus_screen(ShellClient& c) {
    FocusScreen s;
    auto& world = c.world();
    engine::Commands commands(world);
    const auto& theme = c.theme();
    auto root = client::ui::spawn_bundle(commands, client::ui::ui_layout(engine::ui::FlexDirection::Column));
    auto third =
        client::ui::spawn_child(commands, root.id(), client::ui::text_button(theme), client::ui::FocusOrder{3});
    auto first = client::ui::spawn_child(commands, root.id(), client::ui::edit_field(theme), client::ui::FocusOrder{1});
    auto second =
        client::ui::spawn_child(commands, root.id(), client::ui::text_button(theme), client::ui::FocusOrder{2});
    for (auto* widget : {&third, &first, &second}) client::ui::with_hover_color_and_focus_click(*widget);
    s.third = third.id();
    s.first = first.id();
    s.second = second.id();
    s.default_button =
        client::ui::spawn_child(commands, root.id(), client::ui::text_button(theme), client::ui::ActivateOnEnter{})
            .id();
    world.flush_commands();
    return s;
}

TEST(Focus, TabAndShiftTabCycleWithWrapAndPaintTheBorder) {
    ShellClient c;
    FocusScreen s = spawn_focus_screen(c);
    auto& world = c.world();
    const engine::Color focus = c.theme().focus_color.to_color();
    const engine::Color normal = c.theme().button_border_color.to_color();
    auto focused = [&] { return world.get_resource<client::resources::FocusElement>(); };
    auto border = [&](engine::Entity e) { return world.get<engine::ui::BorderColor>(e)->top; };

    struct Step {
        bool shift;
        engine::Entity expected;
    };
    const Step steps[] = {{false, s.first}, {false, s.second}, {false, s.third}, {false, s.first},
                          {true, s.third},  {true, s.second},  {true, s.first},  {true, s.third}};
    engine::Entity previous = engine::Entity::null();
    for (const auto& step : steps) {
        if (step.shift) engine::inject_key(world, KeyCode::ShiftLeft, engine::ButtonState::Pressed);
        c.key(KeyCode::Tab);
        if (step.shift) {
            engine::inject_key(world, KeyCode::ShiftLeft, engine::ButtonState::Released);
            c.frames(1);
        }
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->entity, step.expected);
        EXPECT_EQ(border(step.expected), focus);
        if (!previous.is_null() && previous != step.expected) {
            EXPECT_EQ(border(previous), normal);
        }
        previous = step.expected;
    }
}

TEST(Focus, KeysGoToTheFocusedWidgetAndEnterToTheDefaultButton) {
    ShellClient c;
    FocusScreen s = spawn_focus_screen(c);
    auto& world = c.world();
    int default_enters = 0;
    std::vector<client::ui::KeyEvent> first_keys, second_keys;
    engine::observe<client::ui::KeyEvent>(world, s.default_button,
                                          [&](engine::On<client::ui::KeyEvent>& e, engine::SystemContext&) {
                                              if (e->key == KeyCode::Enter) ++default_enters;
                                          });
    engine::observe<client::ui::KeyEvent>(
        world, s.first,
        [&](engine::On<client::ui::KeyEvent>& e, engine::SystemContext&) { first_keys.push_back(e.event()); });
    engine::observe<client::ui::KeyEvent>(
        world, s.second,
        [&](engine::On<client::ui::KeyEvent>& e, engine::SystemContext&) { second_keys.push_back(e.event()); });

    // Nothing focused: Enter activates the default button.
    c.key(KeyCode::Enter);
    EXPECT_EQ(default_enters, 1);

    // An edit field focused: typed text reaches it; Enter reaches it and the default button.
    c.key(KeyCode::Tab);
    c.key(KeyCode::KeyA, "a");
    c.key(KeyCode::Enter);
    ASSERT_EQ(first_keys.size(), 2u);
    EXPECT_EQ(first_keys[0].key, KeyCode::KeyA);
    EXPECT_EQ(first_keys[0].text, std::optional<std::string>("a"));
    EXPECT_EQ(first_keys[1].key, KeyCode::Enter);
    EXPECT_EQ(default_enters, 2);

    // A button focused: Enter goes only to it.
    c.key(KeyCode::Tab);
    c.key(KeyCode::Enter);
    EXPECT_EQ(second_keys.size(), 1u);
    EXPECT_EQ(default_enters, 2);

    // Ctrl+Shift+Q is delivered with both flags and does not quit (the modifier presses are
    // delivered as keys of their own).
    engine::inject_key(world, KeyCode::ControlLeft, engine::ButtonState::Pressed);
    engine::inject_key(world, KeyCode::ShiftRight, engine::ButtonState::Pressed);
    c.frames(1);
    EXPECT_EQ(second_keys.size(), 3u);
    c.key(KeyCode::KeyQ, "Q");
    ASSERT_EQ(second_keys.size(), 4u);
    EXPECT_EQ(second_keys[3].key, KeyCode::KeyQ);
    EXPECT_EQ(second_keys[3].text, std::optional<std::string>("Q"));
    EXPECT_TRUE(second_keys[3].ctrl);
    EXPECT_TRUE(second_keys[3].shift);
    EXPECT_FALSE(second_keys[3].alt);
    EXPECT_FALSE(c.app->exit_requested());
    engine::inject_key(world, KeyCode::ShiftRight, engine::ButtonState::Released);
    c.frames(1);

    // Ctrl+Q ends the client with success.
    engine::inject_key(world, KeyCode::KeyQ, engine::ButtonState::Pressed);
    c.frames(1);
    ASSERT_TRUE(c.app->exit_requested());
    EXPECT_EQ(c.app->exit_requested()->code, 0);
}

TEST(Focus, ClickTakesFocusAndAltEnterTogglesFullscreen) {
    ShellClient c;
    FocusScreen s = spawn_focus_screen(c);
    auto& world = c.world();
    c.frames(2);
    c.click(s.second);
    ASSERT_TRUE(world.has_resource<client::resources::FocusElement>());
    EXPECT_EQ(world.resource<client::resources::FocusElement>().entity, s.second);

    auto window = [&] { return world.query<const engine::Window>().single(); };
    engine::inject_key(world, KeyCode::AltLeft, engine::ButtonState::Pressed);
    c.frames(1);
    c.key(KeyCode::Enter);
    EXPECT_EQ(std::get<0>(*window()).mode, engine::WindowMode::Fullscreen);
    c.key(KeyCode::Enter);
    EXPECT_EQ(std::get<0>(*window()).mode, engine::WindowMode::Windowed);
}

TEST(MessageBox, NewestAtTheBottomFadingOutsideTheGame) {
    ShellClient c;
    engine::set_next_state(c.world(), GameState::FactionSelection);
    c.frames(2);
    auto boxes = c.world().query<engine::Entity>(engine::With<client::ecs::messages::MessageBox>{}).entities();
    ASSERT_EQ(boxes.size(), 1u);
    const auto labels = c.world().children_of(boxes[0]);
    ASSERT_EQ(labels.size(), 15u);

    const double now = c.world().resource<engine::Time<engine::Real>>().elapsed_secs_f64();
    auto& buffer = c.world().resource_mut<client::resources::MessageBuffer>().get();
    using model::faction::Faction;
    client::resources::push_message(buffer, {"old", Faction::Team1, now - 7.0});
    client::resources::push_message(buffer, {"mid", Faction::Team3, now - 5.9});
    client::resources::push_message(buffer, {"new", static_cast<Faction>(9), now});
    c.frames(1);

    auto text = [&](std::size_t p) { return c.world().get<engine::ui::Text>(labels[p])->text; };
    auto color = [&](std::size_t p) { return c.world().get<engine::ui::TextColor>(labels[p])->color; };
    EXPECT_EQ(text(14), "new");
    EXPECT_EQ(text(13), "mid");
    EXPECT_EQ(text(12), "old");
    EXPECT_EQ(text(11), " ");
    EXPECT_EQ(color(11).a, 0.0f);
    EXPECT_EQ(color(14), c.theme().unknown_color.to_color());
    EXPECT_EQ(color(13), c.theme().team3_color.to_color());
    EXPECT_NEAR(color(12).a, 0.5f, 0.02f);
    EXPECT_EQ(*c.world().get<engine::Visibility>(boxes[0]), engine::Visibility::Hidden);

    // Entering FactionSelection again keeps the one box; ShowLobbies removes it.
    engine::set_next_state(c.world(), GameState::FactionSelection);
    c.frames(2);
    EXPECT_EQ(c.world().query<const client::ecs::messages::MessageBox>().count(), 1u);
    engine::set_next_state(c.world(), GameState::ShowLobbies);
    c.frames(2);
    EXPECT_EQ(c.world().query<const client::ecs::messages::MessageBox>().count(), 0u);
}

TEST(PerformanceIndicators, FpsMeasuredAndRttOnceKnown) {
    ShellClient c;
    c.frames(5);
    auto value_of = [&](auto marker) {
        using Marker = decltype(marker);
        auto texts = c.world().query<const engine::ui::Text>(engine::With<Marker>{});
        auto only = texts.single();
        return only ? std::get<0>(*only).text : std::string("<none>");
    };
    EXPECT_EQ(value_of(client::ecs::perf_indicator::FpsText{}), "60.00");
    EXPECT_EQ(value_of(client::ecs::perf_indicator::RttText{}), "0.00ms");  // created at start-up
    c.world().insert_resource(client::resources::RoundTripTime{0.0421});
    c.frames(1);
    EXPECT_EQ(value_of(client::ecs::perf_indicator::RttText{}), "42.10ms");
}

// Where the feedback pieces land in the 1280 x 720 window (physical pixels, UI factor 1).
TEST(ShellLayout, IndicatorsTopRightMessageBoxBottomRightDialogTopRight) {
    ShellClient c;
    auto& world = c.world();
    engine::set_next_state(world, GameState::FactionSelection);
    world.write_message(client::resources::NotificationMessage{"Connection lost, trying to reconnect", true});
    c.frames(3);
    auto box_of = [&](const std::string& name) {
        const auto found = c.named(name);
        EXPECT_EQ(found.size(), 1u) << name;
        const auto* node = found.empty() ? nullptr : world.get<engine::ui::ComputedNode>(found[0]);
        return node ? *node : engine::ui::ComputedNode{};
    };
    struct Case {
        const char* name;
        float right, top, width, height;  // right edge and top in px; width and height (0: not checked)
        float bottom = 0.0f;              // bottom edge in px (0: not checked)
    } cases[] = {
        {"FPS", 1270, 10, 0, 0},
        {"RTT", 1270, 25, 0, 0},
        {"Messages", 1280, 418, 448, 292, 710},
        {"Dialog", 960 + 256, -1, 256, 36},
    };
    for (const auto& k : cases) {
        const auto node = box_of(k.name);
        EXPECT_NEAR(node.position.x + node.size.x, k.right, 1.0f) << k.name;
        if (k.top >= 0) {
            EXPECT_NEAR(node.position.y, k.top, 1.0f) << k.name;
        }
        if (k.width > 0) {
            EXPECT_NEAR(node.size.x, k.width, 1.0f) << k.name;
        }
        if (k.height > 0) {
            EXPECT_NEAR(node.size.y, k.height, 1.0f) << k.name;
        }
        if (k.bottom > 0) {
            EXPECT_NEAR(node.position.y + node.size.y, k.bottom, 1.0f) << k.name;
        }
    }
    // The indicator texts: "FPS: " then its value in a row, at 15 px in the indicator colour, on top.
    const auto fps = c.named("FPS").at(0);
    const auto fps_children = world.children_of(fps);
    ASSERT_EQ(fps_children.size(), 2u);
    EXPECT_EQ(world.get<engine::ui::Text>(fps_children[0])->text, "FPS: ");
    EXPECT_TRUE(world.has<client::ecs::perf_indicator::FpsText>(fps_children[1]));
    const auto first = *world.get<engine::ui::ComputedNode>(fps_children[0]);
    const auto value = *world.get<engine::ui::ComputedNode>(fps_children[1]);
    EXPECT_GE(value.position.x, first.position.x + first.size.x - 0.5f);
    EXPECT_NEAR(value.position.y, first.position.y, 0.5f);
    for (auto child : fps_children) {
        EXPECT_EQ(world.get<engine::ui::TextFont>(child)->font_size, 15.0f);
        EXPECT_EQ(world.get<engine::ui::TextColor>(child)->color, c.theme().perf_indicator_color.to_color());
    }
    EXPECT_GT(world.get<engine::ui::ComputedNode>(fps)->stack_index,
              world.get<engine::ui::ComputedNode>(c.named("Dialog").at(0))->stack_index);
    // The message lines sit at the bottom of the box, one under the other, at 16 px.
    const auto box = c.named("Messages").at(0);
    const auto lines = world.children_of(box);
    ASSERT_EQ(lines.size(), 15u);
    const auto bottom_line = *world.get<engine::ui::ComputedNode>(lines[14]);
    EXPECT_NEAR(bottom_line.position.y + bottom_line.size.y, 710.0f, 1.0f);
    EXPECT_LT(world.get<engine::ui::ComputedNode>(lines[13])->position.y, bottom_line.position.y);
    EXPECT_EQ(world.get<engine::ui::TextFont>(lines[14])->font_size, 16.0f);
}

TEST(ShellLayout, TheUiCameraDrawsLayerTwoLastWithFourSamples) {
    ShellClient c;
    const auto cameras = c.named("UI Camera");
    ASSERT_EQ(cameras.size(), 1u);
    const auto* camera = c.world().get<engine::Camera>(cameras[0]);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->order, 2);
    EXPECT_EQ(camera->msaa_samples, 4u);
    EXPECT_TRUE(c.world().has<engine::Camera2d>(cameras[0]));
    EXPECT_EQ(*c.world().get<engine::RenderLayers>(cameras[0]), engine::RenderLayers::layer(2));
    EXPECT_EQ(camera->clear_color.kind, engine::ClearColorConfig::Kind::Default);
}

TEST(Volume, AnEffectIsHeardAtItsVolumeTimesTheEffectsSettingFromItsFirstFrame) {
    ShellClient c;
    auto& world = c.world();
    world.insert_resource(client::settings::Settings{1.0f, 0.25f});
    c.frames(1);
    const auto& click = world.resource<client::assets::audio::AudioAssets>().click;
    struct Case {
        float volume, heard;
    } cases[] = {{1.0f, 0.25f}, {2.0f, 0.5f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& k : cases) {
        client::play_sound(engine::Commands(world), click, k.volume);
        world.flush_commands();
        // The sink appears in this frame's post-update and gets its volume in the last phase.
        c.frames(1);
        std::vector<float> heard;
        for (auto [channel, sink] : world.query<const client::components::AudioChannel, const engine::AudioSink>()) {
            if (channel == client::components::AudioChannel::Effects) heard.push_back(sink.volume());
        }
        ASSERT_EQ(heard.size(), 1u) << k.volume;
        EXPECT_FLOAT_EQ(heard[0], k.heard) << k.volume;
        auto effects = world.query<engine::Entity>(engine::With<engine::AudioSink>{},
                                                   engine::Without<client::ecs::music::BackgroundMusic>{});
        for (auto e : effects.entities()) world.despawn(e);
    }
}

TEST(Music, CalmTrackAfterLoadingAndCombatNearAnEnemy) {
    ShellClient c;
    auto& world = c.world();
    world.insert_resource(client::settings::Settings{0.5f, 1.0f});
    auto players = [&] {
        std::vector<std::pair<engine::Entity, bool>> out;
        for (auto [e, m] : world.query<engine::Entity, const client::ecs::music::BackgroundMusic>(
                 engine::Without<client::ecs::music::FadeOut>{})) {
            out.emplace_back(e, m.calm);
        }
        return out;
    };
    c.frames(3);
    auto now = players();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].second);
    // It plays on the null device and fades in from 0.2 at the music volume.
    const engine::Entity calm = now[0].first;
    ASSERT_TRUE(c.run_until([&] {
        const auto* volume = world.get<client::components::BaseVolume>(calm);
        return world.has<engine::AudioSink>(calm) && volume != nullptr && volume->value > 0.2f;
    }));
    const float base = world.get<client::components::BaseVolume>(calm)->value;
    EXPECT_NEAR(world.get<engine::AudioSink>(calm)->volume(), base * 0.5f, 1e-4f);

    using model::faction::Faction;
    using model::moving::Position;
    using model::ship::ShipType;
    world.spawn(client::components::OwnShipEntity{}, Faction::Team1, Position{0, 0}, ShipType::Scout);
    const auto enemy = world.spawn(Faction::Team2, Position{8000, 0}, ShipType::Destroyer);
    c.frames(3);
    now = players();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_FALSE(now[0].second);
    EXPECT_TRUE(world.has<client::ecs::music::FadeOut>(calm));  // both play during the cross-fade

    world.insert(enemy, Position{12000, 0});
    c.frames(3);
    now = players();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_TRUE(now[0].second);
}

}  // namespace
