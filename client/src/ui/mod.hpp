#pragma once
// The themed widget kit: builders that return component bundles (std::tuple) for the caller to
// spawn, usually under its screen root.

#include <cstdint>
#include <engine/core/commands.hpp>
#include <engine/core/name.hpp>
#include <engine/core/observer.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/input.hpp>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "assets/theme.hpp"

namespace client::ui {

// A widget's place in the tab order (lower first); a widget with it and a border colour is focusable.
struct FocusOrder {
    std::uint8_t value = 0;
};

// Moves the focus to `target`: restores the previous widget's border, plays the click sound,
// inserts FocusElement and paints the target's border in the theme's focus colour.
void move_focus(engine::World& world, engine::Entity target, const engine::Color& focus_color);

// Marks the screen's default button(s) that Enter activates.
struct ActivateOnEnter {};

// A key press delivered to one widget (the focused one, or a default button).
struct KeyEvent {
    engine::Entity entity;
    engine::KeyCode key = engine::KeyCode::Unidentified;
    std::optional<std::string> text;
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
};

// A widget's resting background, restored when the pointer leaves.
struct HoverEffect {
    engine::Color color = engine::Color::none();
};

// Render layer of every screen-overlay node (drawn by the UI camera).
inline constexpr unsigned UI_LAYER = 2;

// Marker of kit labels.
struct Label {};

// The font, colour and layout a label copies.
struct LabelStyle {
    engine::ui::TextFont font;
    engine::Color color = engine::Color::white();
    engine::ui::TextBlock layout{};
};

// A label style: `font` at `size` px, weight 400, `color`, centred, wrapping at word boundaries.
LabelStyle centred_style(const engine::Handle<engine::Font>& font, float size, const assets::theme::Srgba& color);

// A flex node in `direction` with its children centred on both axes (no size of its own).
inline engine::ui::Node centred_layout(engine::ui::FlexDirection direction) {
    engine::ui::Node node;
    node.flex_direction = direction;
    node.align_items = engine::ui::AlignItems::Center;
    node.justify_content = engine::ui::JustifyContent::Center;
    return node;
}

// Full-size transparent layout node with the given direction, children centred on both axes.
inline auto ui_layout(engine::ui::FlexDirection direction) {
    engine::ui::Node node;
    node.width = engine::ui::percent(100);
    node.height = engine::ui::percent(100);
    node.flex_direction = direction;
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    return std::make_tuple(node, engine::ui::BackgroundColor{engine::Color::none()}, engine::Name{"UI layout"},
                           engine::RenderLayers::layer(UI_LAYER));
}

// A text with the style's font, colour and layout.
inline auto label(std::string text, const LabelStyle& style) {
    return std::make_tuple(engine::ui::Node{}, engine::ui::Text{std::move(text)}, style.font, style.layout,
                           engine::ui::TextColor{style.color}, Label{}, engine::Name{"Label"},
                           engine::RenderLayers::layer(UI_LAYER));
}

// Themed text button: 25 vw wide, at least 5 vh high, borders left and right, rounded corners.
inline auto text_button(const assets::theme::Theme& theme) {
    engine::ui::Node node;
    node.width = engine::ui::vw(25);
    node.min_height = engine::ui::vh(5);
    node.margin = engine::ui::UiRect::all(engine::ui::px(5));
    node.border = engine::ui::UiRect::horizontal(engine::ui::px(1));
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    return std::make_tuple(
        node, engine::ui::Button{}, engine::ui::BorderColor::all(theme.button_border_color.to_color()),
        engine::ui::BorderRadius::all(engine::ui::px(15)), engine::ui::BackgroundColor{engine::Color::none()},
        HoverEffect{engine::Color::none()}, engine::Name{"Text button"}, engine::RenderLayers::layer(UI_LAYER));
}

// As text_button without the button marker and with a bottom border only.
inline auto edit_field(const assets::theme::Theme& theme) {
    engine::ui::Node node;
    node.width = engine::ui::vw(25);
    node.min_height = engine::ui::vh(5);
    node.margin = engine::ui::UiRect::all(engine::ui::px(5));
    node.border = engine::ui::UiRect::bottom_only(engine::ui::px(1));
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    return std::make_tuple(node, engine::ui::BorderColor::all(theme.button_border_color.to_color()),
                           engine::ui::BorderRadius::all(engine::ui::px(15)),
                           engine::ui::BackgroundColor{engine::Color::none()}, HoverEffect{engine::Color::none()},
                           engine::Name{"Edit field"}, engine::RenderLayers::layer(UI_LAYER));
}

// An edit field's text: orbitron 20 px, text colour, centred, word wrapping.
inline auto edit_text(std::string text, const engine::Handle<engine::Font>& orbitron,
                      const assets::theme::Theme& theme) {
    const LabelStyle style = centred_style(orbitron, 20.0f, theme.text_color);
    return std::make_tuple(engine::ui::Node{}, engine::ui::Text{std::move(text)}, style.font,
                           engine::ui::TextColor{style.color}, style.layout, engine::RenderLayers::layer(UI_LAYER));
}

// Width (vw), aspect ratio and maximum width (px) of an image button.
struct ImageButtonSize {
    float width_vw = 10.0f;
    float aspect_ratio = 1.0f;
    float max_width_px = 200.0f;
};

// An image with a transparent border that shows only while focused.
inline auto image_button(const ImageButtonSize& size, engine::Handle<engine::Image> image) {
    engine::ui::Node node;
    node.width = engine::ui::vw(size.width_vw);
    node.aspect_ratio = size.aspect_ratio;
    node.max_width = engine::ui::px(size.max_width_px);
    node.border = engine::ui::UiRect::all(engine::ui::px(1));
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    return std::make_tuple(
        node, engine::ui::BorderColor::all(engine::Color::none()), engine::ui::BorderRadius::all(engine::ui::px(15)),
        engine::ui::BackgroundColor{engine::Color::none()}, engine::ui::ImageNode{std::move(image)},
        engine::RenderLayers::layer(UI_LAYER), HoverEffect{engine::Color::none()}, engine::Name{"Image button"});
}

// The notification dialog near the top right: 20% x 5%, error-coloured border, above its siblings.
inline auto dialog(const assets::theme::Theme& theme) {
    engine::ui::Node node;
    node.position_type = engine::ui::PositionType::Absolute;
    node.margin =
        engine::ui::UiRect{engine::ui::percent(75), engine::ui::px(0), engine::ui::percent(5), engine::ui::px(0)};
    node.width = engine::ui::percent(20);
    node.height = engine::ui::percent(5);
    node.border = engine::ui::UiRect::horizontal(engine::ui::px(1));
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    return std::make_tuple(node, engine::ui::BorderColor::all(theme.error_color.to_color()),
                           engine::ui::BorderRadius::all(engine::ui::px(15)),
                           engine::ui::BackgroundColor{theme.text_box_background_color.to_color()},
                           engine::ui::ZIndex{500}, engine::Name{"Dialog"}, engine::RenderLayers::layer(UI_LAYER));
}

// Spawns under `parent` a button of the screens' top row, 10 px from the top: `node` brings its left
// edge and width; the rest (round corners, side borders, hover colour, press feedback and focus on
// click) is common. A label of `text` is centred in it.
engine::EntityCommands spawn_corner_button(engine::Commands commands, engine::Entity parent, engine::ui::Node node,
                                           const engine::Handle<engine::Font>& font, const assets::theme::Theme& theme,
                                           FocusOrder order, const std::string& text, std::string name);

// Adds hover_over, hover_out and acquire_focus_on_click to a freshly spawned widget.
engine::EntityCommands& with_hover_color_and_focus_click(engine::EntityCommands& widget);

// Observers of the kit's buttons.
void hover_over(engine::On<engine::ui::PointerOver>& event, engine::SystemContext& cx);
void hover_out(engine::On<engine::ui::PointerOut>& event, engine::SystemContext& cx);
void button_pressed(engine::On<engine::ui::PointerPress>& event, engine::SystemContext& cx);
void button_released(engine::On<engine::ui::PointerRelease>& event, engine::SystemContext& cx);

// Spawns a bundle plus extra components.
template <class... B, class... Extra>
engine::EntityCommands spawn_bundle(engine::Commands commands, std::tuple<B...> bundle, Extra&&... extra) {
    return std::apply(
        [&](auto&&... parts) { return commands.spawn(std::move(parts)..., std::forward<Extra>(extra)...); },
        std::move(bundle));
}

// Spawns a bundle plus extra components as a child of `parent`.
template <class... B, class... Extra>
engine::EntityCommands spawn_child(engine::Commands commands, engine::Entity parent, std::tuple<B...> bundle,
                                   Extra&&... extra) {
    auto child = spawn_bundle(commands, std::move(bundle), std::forward<Extra>(extra)...);
    child.set_parent(parent);
    return child;
}

}  // namespace client::ui
