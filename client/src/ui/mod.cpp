#include "ui/mod.hpp"

#include "assets/audio.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "ui/mouse.hpp"

namespace client::ui {

namespace {

void play_click(engine::World& world) {
    if (const auto* sounds = world.get_resource<assets::audio::AudioAssets>()) {
        play_sound(engine::Commands(world), sounds->click, 1.0f);
    }
}

}  // namespace

void move_focus(engine::World& world, engine::Entity target, const engine::Color& focus_color) {
    using engine::ui::BorderColor;
    using resources::FocusElement;
    if (const auto* previous = world.get_resource<FocusElement>()) {
        const FocusElement old = *previous;
        if (auto border = world.get_mut<BorderColor>(old.entity)) border.set_if_neq(BorderColor::all(old.border_color));
    }
    play_click(world);
    const BorderColor* current = world.get<BorderColor>(target);
    world.insert_resource(FocusElement{target, current ? current->left : engine::Color::none()});
    if (auto border = world.get_mut<BorderColor>(target)) border.set_if_neq(BorderColor::all(focus_color));
}

LabelStyle centred_style(const engine::Handle<engine::Font>& font, float size, const assets::theme::Srgba& color) {
    LabelStyle style;
    style.font.font = font;
    style.font.font_size = size;
    style.font.weight = 400;
    style.color = color.to_color();
    style.layout.justify = engine::JustifyText::Center;
    style.layout.line_break = engine::LineBreak::WordBoundary;
    return style;
}

engine::EntityCommands spawn_corner_button(engine::Commands commands, engine::Entity parent, engine::ui::Node node,
                                           const engine::Handle<engine::Font>& font, const assets::theme::Theme& theme,
                                           FocusOrder order, const std::string& text, std::string name) {
    node.position_type = engine::ui::PositionType::Absolute;
    node.top = engine::ui::px(10);
    node.min_height = engine::ui::vh(5);
    node.border = engine::ui::UiRect::horizontal(engine::ui::px(1));
    node.justify_content = engine::ui::JustifyContent::Center;
    node.align_items = engine::ui::AlignItems::Center;
    auto button =
        commands.spawn(node, engine::ui::Button{}, engine::ui::BorderColor::all(theme.button_border_color.to_color()),
                       engine::ui::BorderRadius::all(engine::ui::px(15)),
                       engine::ui::BackgroundColor{engine::Color::none()}, HoverEffect{engine::Color::none()}, order,
                       engine::Name{std::move(name)}, engine::RenderLayers::layer(UI_LAYER));
    button.set_parent(parent);
    with_hover_color_and_focus_click(button);
    button.observe<engine::ui::PointerPress>(button_pressed);
    button.observe<engine::ui::PointerRelease>(button_released);
    spawn_child(commands, button.id(), label(text, centred_style(font, 20.0f, theme.text_color)));
    return button;
}

engine::EntityCommands& with_hover_color_and_focus_click(engine::EntityCommands& widget) {
    widget.observe<engine::ui::PointerOver>(hover_over);
    widget.observe<engine::ui::PointerOut>(hover_out);
    widget.observe<engine::ui::PointerClick>(mouse::acquire_focus_on_click);
    return widget;
}

void hover_over(engine::On<engine::ui::PointerOver>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Entity e = event.entity();
    if (!world.has<HoverEffect>(e)) return;
    const auto* theme = world.get_resource<assets::theme::Theme>();
    if (theme == nullptr) return;
    if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) {
        background.set_if_neq({theme->hover_background_color.to_color()});
    }
}

void hover_out(engine::On<engine::ui::PointerOut>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Entity e = event.entity();
    const auto* effect = world.get<HoverEffect>(e);
    if (effect == nullptr) return;
    const engine::Color resting = effect->color;
    if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) background.set_if_neq({resting});
}

void button_pressed(engine::On<engine::ui::PointerPress>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Entity e = event.entity();
    const auto* theme = world.get_resource<assets::theme::Theme>();
    if (!world.has<engine::ui::Button>(e) || theme == nullptr) return;
    if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) {
        background.set_if_neq({theme->button_pressed_color.to_color()});
    }
}

void button_released(engine::On<engine::ui::PointerRelease>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Entity e = event.entity();
    if (!world.has<engine::ui::Button>(e)) return;
    if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) background.set_if_neq({engine::Color::none()});
}

}  // namespace client::ui
