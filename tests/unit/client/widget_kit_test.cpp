// The widget kit: laid-out builders, the corner buttons, hover and press colours, back and
// settings actions, the UI factor with world-text scaling, and the slider's fill and remainder.

#include <gtest/gtest.h>

#include <cmath>
#include <engine/audio/audio.hpp>
#include <engine/render/text2d.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/text.hpp>
#include <functional>

#include "assets/audio.hpp"
#include "ecs/settings.hpp"
#include "shell2_fixture.hpp"
#include "ui/back.hpp"
#include "ui/mod.hpp"
#include "ui/scale.hpp"
#include "ui/settings_button.hpp"
#include "ui/slider.hpp"

namespace {

using engine::Color;
using engine::Entity;
using engine::ui::BackgroundColor;
using engine::ui::ComputedNode;
using shell2_test::GameState;
using shell2_test::ShellApp;

// A 1280x720 headless client shell with a full-window column root (the screen) under which the
// tests spawn widgets.
struct KitApp : ShellApp {
    KitApp() {
        app.insert_resource(client::assets::audio::AudioAssets{});
        app.add_plugin(client::ui::scale::UiScalePlugin);
        app.add_plugin(client::ui::slider::SliderPlugin);
        engine::Commands commands(world());
        root = client::ui::spawn_bundle(commands, client::ui::ui_layout(engine::ui::FlexDirection::Column)).id();
        world().flush_commands();
    }
    Entity root;

    template <class Bundle, class... Extra>
    Entity child(Bundle bundle, Extra&&... extra) {
        engine::Commands commands(world());
        const Entity e = client::ui::spawn_child(commands, root, std::move(bundle), std::forward<Extra>(extra)...).id();
        world().flush_commands();
        return e;
    }
    const ComputedNode& laid_out(Entity e) { return *world().get<ComputedNode>(e); }
    Color background(Entity e) { return world().get<BackgroundColor>(e)->color; }
    std::size_t sounds() { return world().query<const engine::AudioPlayer>().count(); }
    void point_at(std::optional<engine::Vec2> at) {
        engine::inject_cursor(world(), at);
        frame();
    }
    void mouse(engine::ButtonState state) {
        engine::inject_mouse_button(world(), engine::MouseButton::Left, state);
        frame();
    }
};

void expect_near(engine::Vec2 actual, engine::Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
}

TEST(WidgetKit, BuildersLayOutAtTheirSizesWithThemedColoursOnLayerTwo) {
    KitApp a;
    const auto& theme = a.theme;
    const Entity button = a.child(client::ui::text_button(theme));
    const Entity field = a.child(client::ui::edit_field(theme));
    const Entity image = a.child(client::ui::image_button({10.0f, 2.0f, 100.0f}, engine::Handle<engine::Image>{}));
    const Entity dialog = a.child(client::ui::dialog(theme));
    a.frames(2);

    struct Case {
        const char* name;
        Entity e;
        engine::Vec2 size;
        engine::ui::Edges border;  // left, right, top, bottom
        Color border_color, background;
    } cases[] = {
        {"Text button", button, {320, 36}, {1, 1, 0, 0}, theme.button_border_color.to_color(), Color::none()},
        {"Edit field", field, {320, 36}, {0, 0, 0, 1}, theme.button_border_color.to_color(), Color::none()},
        // 10 vw = 128 px, capped at 100 px, half as high.
        {"Image button", image, {100, 50}, {1, 1, 1, 1}, Color::none(), Color::none()},
        {"Dialog",
         dialog,
         {256, 36},
         {1, 1, 0, 0},
         theme.error_color.to_color(),
         theme.text_box_background_color.to_color()},
    };
    for (const auto& c : cases) {
        const auto& node = a.laid_out(c.e);
        expect_near(node.size, c.size, c.name);
        EXPECT_EQ(node.border.left, c.border.left) << c.name;
        EXPECT_EQ(node.border.right, c.border.right) << c.name;
        EXPECT_EQ(node.border.top, c.border.top) << c.name;
        EXPECT_EQ(node.border.bottom, c.border.bottom) << c.name;
        EXPECT_EQ(*a.world().get<engine::ui::BorderColor>(c.e), engine::ui::BorderColor::all(c.border_color)) << c.name;
        EXPECT_EQ(a.background(c.e), c.background) << c.name;
        EXPECT_EQ(a.world().get<engine::Name>(c.e)->value, c.name);
        EXPECT_EQ(*a.world().get<engine::RenderLayers>(c.e), engine::RenderLayers::layer(2)) << c.name;
        EXPECT_EQ(*a.world().get<engine::ui::BorderRadius>(c.e), engine::ui::BorderRadius::all(engine::ui::px(15)))
            << c.name;
    }
    // Buttons and edit fields sit 5 px apart (margins), the dialog lies above its siblings.
    EXPECT_NEAR(a.laid_out(field).position.y - (a.laid_out(button).position.y + 36.0f), 10.0f, 0.5f);
    EXPECT_TRUE(a.world().has<engine::ui::Button>(button));
    EXPECT_FALSE(a.world().has<engine::ui::Button>(field));
    EXPECT_EQ(a.world().get<client::ui::HoverEffect>(button)->color, Color::none());
    EXPECT_EQ(a.world().get<client::ui::HoverEffect>(image)->color, Color::none());
    EXPECT_GT(a.laid_out(dialog).stack_index, a.laid_out(image).stack_index);
    EXPECT_EQ(a.world().get<engine::ui::ZIndex>(dialog)->value, 500);
    EXPECT_EQ(a.world().get<engine::ui::Node>(dialog)->position_type, engine::ui::PositionType::Absolute);
    const engine::ui::UiRect dialog_margin{engine::ui::percent(75), engine::ui::px(0), engine::ui::percent(5),
                                           engine::ui::px(0)};
    EXPECT_EQ(a.world().get<engine::ui::Node>(dialog)->margin, dialog_margin);

    const auto& root = a.laid_out(a.root);
    expect_near(root.size, {1280, 720}, "UI layout");
    EXPECT_EQ(a.world().get<engine::Name>(a.root)->value, "UI layout");
    EXPECT_EQ(a.background(a.root), Color::none());
}

TEST(WidgetKit, EditTextAndLabelsUseTheirStyle) {
    KitApp a;
    const engine::Handle<engine::Font> font{};
    const Entity text = a.child(client::ui::edit_text("name", font, a.theme));
    const auto style = client::ui::centred_style(font, 32.0f, a.theme.error_color);
    const Entity label = a.child(client::ui::label("Hello", style));
    struct Case {
        const char* name;
        Entity e;
        float size;
        Color color;
    } cases[] = {{"edit text", text, 20.0f, a.theme.text_color.to_color()},
                 {"label", label, 32.0f, a.theme.error_color.to_color()}};
    for (const auto& c : cases) {
        const auto& font_of = *a.world().get<engine::ui::TextFont>(c.e);
        EXPECT_EQ(font_of.font_size, c.size) << c.name;
        EXPECT_EQ(font_of.weight, 400) << c.name;
        EXPECT_EQ(a.world().get<engine::ui::TextColor>(c.e)->color, c.color) << c.name;
        EXPECT_EQ(a.world().get<engine::ui::TextBlock>(c.e)->justify, engine::JustifyText::Center) << c.name;
        EXPECT_EQ(a.world().get<engine::ui::TextBlock>(c.e)->line_break, engine::LineBreak::WordBoundary) << c.name;
        EXPECT_EQ(*a.world().get<engine::RenderLayers>(c.e), engine::RenderLayers::layer(2)) << c.name;
    }
    EXPECT_TRUE(a.world().has<client::ui::Label>(label));
    EXPECT_EQ(a.world().get<engine::Name>(label)->value, "Label");
    EXPECT_FALSE(a.world().has<engine::Name>(text));
}

TEST(WidgetKit, BackAndSettingsButtonsSitInTheTopLeftCornerSideBySide) {
    KitApp a;
    engine::Commands commands(a.world());
    const auto& fonts = a.world().resource<client::assets::font::FontAssets>();
    const Entity back = client::ui::back::spawn_back_button(commands, a.root, fonts, a.theme, "Back").id();
    const Entity settings =
        client::ui::settings_button::spawn_settings_button(commands, a.root, fonts, a.theme, 10).id();
    a.world().flush_commands();
    a.frames(2);

    struct Case {
        const char* name;
        Entity e;
        engine::Vec2 position, size;
        std::uint8_t order;
        const char* text;
    } cases[] = {
        {"Back button", back, {10, 10}, {128, 36}, 255, "Back"},
        // Left 10 vw plus a 20 px margin; 5.5 vh wide.
        {"Settings button", settings, {148, 10}, {39.6f, 36}, 254, "*"},
    };
    for (const auto& c : cases) {
        const auto& node = a.laid_out(c.e);
        expect_near(node.position, c.position, c.name);
        expect_near(node.size, c.size, c.name);
        EXPECT_EQ(node.border.left, 1.0f) << c.name;
        EXPECT_EQ(node.border.right, 1.0f) << c.name;
        EXPECT_EQ(node.border.top, 0.0f) << c.name;
        EXPECT_EQ(a.world().get<client::ui::FocusOrder>(c.e)->value, c.order) << c.name;
        EXPECT_EQ(a.world().get<engine::Name>(c.e)->value, c.name);
        EXPECT_EQ(a.world().get<engine::ui::BorderColor>(c.e)->top, a.theme.button_border_color.to_color()) << c.name;
        EXPECT_EQ(a.background(c.e), Color::none()) << c.name;
        EXPECT_TRUE(a.world().has<engine::ui::Button>(c.e)) << c.name;
        EXPECT_EQ(*a.world().get<engine::RenderLayers>(c.e), engine::RenderLayers::layer(2)) << c.name;
        const auto children = a.world().children_of(c.e);
        ASSERT_EQ(children.size(), 1u) << c.name;
        EXPECT_EQ(a.world().get<engine::ui::Text>(children[0])->text, c.text);
        EXPECT_EQ(a.world().get<engine::ui::TextFont>(children[0])->font_size, 20.0f) << c.name;
        EXPECT_EQ(a.world().get<engine::ui::TextColor>(children[0])->color, a.theme.text_color.to_color()) << c.name;
        // The label is centred in the button.
        expect_near(a.laid_out(children[0]).center(), node.center(), c.name);
    }
    EXPECT_EQ(a.world().get<client::ui::settings_button::OpenSettings>(settings)->origin, 10);
}

TEST(WidgetKit, HoverAndPressColourButtonsAndAReleaseLeavesThemTransparent) {
    KitApp a;
    engine::Commands commands(a.world());
    const auto& fonts = a.world().resource<client::assets::font::FontAssets>();
    const Entity button = client::ui::back::spawn_back_button(commands, a.root, fonts, a.theme, "Back").id();
    // An edit field with hover tracking: it has HoverEffect but is not a button.
    auto field = client::ui::spawn_child(commands, a.root, client::ui::edit_field(a.theme));
    client::ui::with_hover_color_and_focus_click(field);
    field.observe<engine::ui::PointerPress>(client::ui::button_pressed);
    field.observe<engine::ui::PointerRelease>(client::ui::button_released);
    a.world().flush_commands();
    // A resting colour that differs from transparent tells the release colour from the resting one.
    const Color resting = Color::srgb(0.2f, 0.4f, 0.6f);
    a.world().insert(button, client::ui::HoverEffect{resting});
    a.frames(2);
    const Color hover = a.theme.hover_background_color.to_color();
    const Color pressed = a.theme.button_pressed_color.to_color();
    const auto& node = a.laid_out(button);
    const engine::Vec2 on_label = node.center();
    const engine::Vec2 on_edge{node.position.x + 3.0f, node.position.y + 3.0f};

    struct Step {
        const char* name;
        std::function<void()> act;
        Color expected;
    } steps[] = {
        {"pointer on the label", [&] { a.point_at(on_label); }, hover},
        {"pointer on the button beside the label", [&] { a.point_at(on_edge); }, hover},
        {"press", [&] { a.mouse(engine::ButtonState::Pressed); }, pressed},
        {"release while over it", [&] { a.mouse(engine::ButtonState::Released); }, Color::none()},
        {"still over it", [&] { a.frame(); }, Color::none()},
        {"pointer leaves", [&] { a.point_at(std::nullopt); }, resting},
        {"pointer comes back", [&] { a.point_at(on_label); }, hover},
        {"pointer leaves again",
         [&] {
             a.point_at(engine::Vec2{1200, 700});
         },
         resting},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(a.background(button), s.expected) << s.name;
    }

    // Hover paints the edit field as well; a press on it leaves the hover colour.
    a.point_at(a.laid_out(field.id()).center());
    EXPECT_EQ(a.background(field.id()), hover);
    a.mouse(engine::ButtonState::Pressed);
    EXPECT_EQ(a.background(field.id()), hover);
    a.mouse(engine::ButtonState::Released);
    EXPECT_EQ(a.background(field.id()), hover);
}

TEST(WidgetKit, HoverOutRestoresTheRestingColourAndLeavesOtherWidgetsAlone) {
    KitApp a;
    const Color resting = Color::srgb(0.2f, 0.4f, 0.6f);
    engine::Commands commands(a.world());
    auto tinted = client::ui::spawn_child(commands, a.root, client::ui::text_button(a.theme));
    tinted.insert(client::ui::HoverEffect{resting});
    client::ui::with_hover_color_and_focus_click(tinted);
    // A node without HoverEffect keeps its colour under the pointer.
    auto plain = client::ui::spawn_child(commands, a.root, client::ui::edit_field(a.theme));
    plain.insert(engine::ui::BackgroundColor{resting});
    plain.observe<engine::ui::PointerOver>(client::ui::hover_over);
    plain.observe<engine::ui::PointerOut>(client::ui::hover_out);
    a.world().flush_commands();
    a.world().remove<client::ui::HoverEffect>(plain.id());
    a.frames(2);

    a.point_at(a.laid_out(tinted.id()).center());
    EXPECT_EQ(a.background(tinted.id()), a.theme.hover_background_color.to_color());
    a.point_at(std::nullopt);
    EXPECT_EQ(a.background(tinted.id()), resting);

    a.point_at(a.laid_out(plain.id()).center());
    a.point_at(std::nullopt);
    EXPECT_EQ(a.background(plain.id()), resting);
}

TEST(WidgetKit, BackActionsExitOrSwitchStateWithAClickSound) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> action;  // none: no BackAction
        bool by_key;
        engine::KeyCode key;
        bool exits;
        GameState state;
        std::size_t sounds;
    } cases[] = {
        {"exit by click", 255, false, engine::KeyCode::Enter, true, GameState::PreAuthentication, 1},
        {"lobbies by click", 10, false, engine::KeyCode::Enter, false, GameState::ShowLobbies, 1},
        {"lobbies by Enter", 10, true, engine::KeyCode::Enter, false, GameState::ShowLobbies, 1},
        {"exit by Enter", 255, true, engine::KeyCode::Enter, true, GameState::PreAuthentication, 1},
        {"another key does nothing", 10, true, engine::KeyCode::Space, false, GameState::PreAuthentication, 0},
        {"no BackAction: no sound", std::nullopt, false, engine::KeyCode::Enter, false, GameState::PreAuthentication,
         0},
    };
    for (const auto& c : cases) {
        KitApp a;
        engine::Commands commands(a.world());
        auto button = client::ui::back::spawn_back_button(
            commands, a.root, a.world().resource<client::assets::font::FontAssets>(), a.theme, "Back");
        if (c.action) {
            client::ui::back::with_back_action(button, *c.action);
        } else {
            button.observe<engine::ui::PointerClick>(client::ui::back::back_clicked);
        }
        const Entity e = button.id();
        a.world().flush_commands();
        a.frames(2);
        if (c.by_key) {
            engine::trigger(a.world(), e, client::ui::KeyEvent{e, c.key, std::nullopt, false, false, false});
        } else {
            engine::trigger(a.world(), e, engine::ui::PointerClick{});
        }
        a.frame();
        // The click-to-focus sound comes only from a real click; the trigger here reaches both observers.
        const std::size_t focus_sound = c.by_key ? 0 : 1;
        EXPECT_EQ(a.sounds(), c.sounds + focus_sound) << c.name;
        EXPECT_EQ(a.app.exit_requested().has_value(), c.exits) << c.name;
        if (c.exits) {
            EXPECT_EQ(a.app.exit_requested()->code, 0) << c.name;
        }
        EXPECT_EQ(a.state(), c.state) << c.name;
    }
}

TEST(WidgetKit, ClickingTheFocusedBackButtonStillRunsItsActionWithOneSound) {
    KitApp a;
    engine::Commands commands(a.world());
    auto button = client::ui::back::spawn_back_button(
        commands, a.root, a.world().resource<client::assets::font::FontAssets>(), a.theme, "Back");
    client::ui::back::with_back_action(button, 10);
    const Entity e = button.id();
    a.world().flush_commands();
    a.frames(2);
    auto click = [&] {
        a.point_at(a.laid_out(e).center());
        a.mouse(engine::ButtonState::Pressed);
        a.mouse(engine::ButtonState::Released);
    };
    click();
    EXPECT_EQ(a.state(), GameState::ShowLobbies);
    EXPECT_EQ(a.sounds(), 2u) << "focus and back action";
    a.go_to(GameState::PreAuthentication);
    click();
    EXPECT_EQ(a.state(), GameState::ShowLobbies);
    EXPECT_EQ(a.sounds(), 3u) << "the back action only";
    EXPECT_EQ(a.world().get<engine::ui::BorderColor>(e)->left, a.theme.focus_color.to_color());
}

TEST(WidgetKit, TheSettingsButtonRemembersItsOriginAndOpensTheSettings) {
    for (const bool by_key : {false, true}) {
        KitApp a;
        a.world().insert_resource(client::ui::settings_button::SettingsOrigin{3});
        engine::Commands commands(a.world());
        const Entity e = client::ui::settings_button::spawn_settings_button(
                             commands, a.root, a.world().resource<client::assets::font::FontAssets>(), a.theme, 15)
                             .id();
        a.world().flush_commands();
        a.frames(2);
        // A key other than Enter does nothing.
        engine::trigger(a.world(), e, client::ui::KeyEvent{e, engine::KeyCode::KeyA, "a", false, false, false});
        a.frame();
        EXPECT_EQ(a.world().resource<client::ui::settings_button::SettingsOrigin>().value, 3);
        EXPECT_EQ(a.sounds(), 0u);

        if (by_key) {
            engine::trigger(a.world(), e,
                            client::ui::KeyEvent{e, engine::KeyCode::Enter, std::nullopt, false, false, false});
        } else {
            a.point_at(a.laid_out(e).center());
            a.mouse(engine::ButtonState::Pressed);
            a.mouse(engine::ButtonState::Released);
        }
        a.frame();
        EXPECT_EQ(a.world().resource<client::ui::settings_button::SettingsOrigin>().value, 15) << by_key;
        EXPECT_EQ(a.state(), GameState::Settings) << by_key;
        // A click also takes the focus, with a click sound of its own.
        EXPECT_EQ(a.sounds(), by_key ? 1u : 2u);
    }
}

TEST(UiScale, FactorFollowsTheSinglePrimaryWindowAndScalesWorldTexts) {
    KitApp a;
    const Entity text = a.world().spawn(client::ui::scale::ScaledText{10.0f}, engine::Text2d{});
    a.frame();
    EXPECT_EQ(a.world().resource<client::ui::scale::UiFactor>().value, 1.0f);
    EXPECT_EQ(a.world().get<engine::Text2d>(text)->font_size, 10.0f);

    struct Step {
        std::uint32_t height;
        float factor;
    } steps[] = {{720, 1.0f}, {2160, 2.0f}, {4000, 3.0f}, {1620, 1.5f}};
    for (const auto& s : steps) {
        engine::inject_resize(a.world(), 1280, s.height);
        a.frame();
        EXPECT_EQ(a.world().resource<client::ui::scale::UiFactor>().value, s.factor) << s.height;
        EXPECT_EQ(a.world().resource<engine::ui::UiScale>().value, s.factor) << s.height;
        EXPECT_EQ(a.world().get<engine::Text2d>(text)->font_size, 10.0f * s.factor) << s.height;
    }

    // The UI scale multiplies px lengths of the UI, not window-relative ones.
    engine::Commands commands(a.world());
    const Entity back = client::ui::back::spawn_back_button(
                            commands, a.root, a.world().resource<client::assets::font::FontAssets>(), a.theme, "Back")
                            .id();
    a.world().flush_commands();
    engine::inject_resize(a.world(), 1280, 2160);
    a.frames(2);
    expect_near(a.laid_out(back).position, {20, 20}, "back button at factor 2");
    expect_near(a.laid_out(back).size, {128, 108}, "back button at factor 2");
    EXPECT_EQ(a.laid_out(back).border.left, 2.0f);
    engine::inject_resize(a.world(), 1280, 1620);
    a.frame();

    // Unchanged values are not rewritten: a text is touched only when its base size or the factor changes.
    a.world().get_mut<engine::Text2d>(text)->font_size = 99.0f;
    a.frames(2);
    EXPECT_EQ(a.world().get<engine::Text2d>(text)->font_size, 99.0f);
    a.world().insert(text, client::ui::scale::ScaledText{4.0f});
    a.frame();
    EXPECT_EQ(a.world().get<engine::Text2d>(text)->font_size, 6.0f);

    // A second primary window leaves the factor as it is.
    engine::Window second;
    second.resolution.physical_height = 4000;
    a.world().spawn(second, engine::PrimaryWindow{});
    a.frame();
    EXPECT_EQ(a.world().resource<client::ui::scale::UiFactor>().value, 1.5f);
}

TEST(Slider, FillAndRemainderFollowTheValueAroundTheThumb) {
    KitApp a;
    engine::Commands commands(a.world());
    const Entity slider = client::ui::slider::spawn_slider(commands, a.root, a.theme, engine::ui::vw(20),
                                                           client::ecs::settings::VolumeSetting{1}, 0.0f, 0.05f)
                              .id();
    a.world().flush_commands();
    a.frames(2);
    const auto children = a.world().children_of(slider);
    ASSERT_EQ(children.size(), 4u);
    const Entity track = children[0], fill = children[1], thumb = children[2], remainder = children[3];
    const auto& parts = *a.world().get<client::ui::slider::SliderParts>(slider);
    EXPECT_EQ(parts.fill, fill);
    EXPECT_EQ(parts.remainder, remainder);
    EXPECT_TRUE(a.world().has<engine::ui::SliderThumb>(thumb));
    EXPECT_EQ(a.world().get<engine::Name>(slider)->value, "Slider");
    EXPECT_EQ(a.world().get<client::ecs::settings::VolumeSetting>(slider)->value, 1);
    EXPECT_EQ(a.world().get<engine::ui::SliderStep>(slider)->step, 0.05f);
    EXPECT_EQ(a.world().get<engine::ui::SliderPrecision>(slider)->digits, 3);
    EXPECT_EQ(a.background(track), a.theme.neutral_color.to_color());
    EXPECT_EQ(a.background(fill), a.theme.text_color.to_color());
    EXPECT_EQ(a.background(thumb), a.theme.text_color.to_color());
    EXPECT_FALSE(a.world().has<BackgroundColor>(remainder) && a.background(remainder) != Color::none());
    for (Entity e : {slider, track, fill, thumb, remainder})
        EXPECT_EQ(*a.world().get<engine::RenderLayers>(e), engine::RenderLayers::layer(2));

    const auto& box = a.laid_out(slider);
    expect_near(box.size, {256, 24}, "slider root");
    expect_near(a.laid_out(track).size, {256, 8}, "track");
    EXPECT_NEAR(a.laid_out(track).position.y - box.position.y, 8.0f, 0.5f);
    struct Case {
        float value, fill_width, remainder_width, thumb_x;
    } cases[] = {{0.0f, 0, 232, 0}, {1.0f, 232, 0, 232}, {0.25f, 58, 174, 58}, {2.0f, 232, 0, 232}};
    for (const auto& c : cases) {
        a.world().insert(slider, engine::ui::SliderValue{c.value});
        a.frames(2);
        EXPECT_NEAR(a.laid_out(fill).size.x, c.fill_width, 0.5f) << c.value;
        EXPECT_NEAR(a.laid_out(remainder).size.x, c.remainder_width, 0.5f) << c.value;
        EXPECT_NEAR(a.laid_out(thumb).position.x - box.position.x, c.thumb_x, 0.5f) << c.value;
        expect_near(a.laid_out(thumb).size, {24, 24}, "thumb");
    }
}

}  // namespace
