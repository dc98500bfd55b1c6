#include "ui/form.hpp"

#include <engine/core/observer.hpp>

namespace client::ui::form {

LabelStyle screen_label_style(const assets::font::FontAssets& fonts, const assets::theme::Theme& theme) {
    LabelStyle style;
    style.font.font = fonts.orbitron;
    style.font.font_size = 20.0f;
    style.font.weight = 400;
    style.color = theme.text_color.to_color();
    return style;
}

engine::EntityCommands spawn_label(engine::Commands commands, engine::Entity parent, std::string text,
                                   const LabelStyle& style) {
    return spawn_child(commands, parent, label(std::move(text), style));
}

engine::EntityCommands spawn_text_button(engine::Commands commands, engine::Entity parent,
                                         const assets::theme::Theme& theme, const std::string& text,
                                         const LabelStyle& style) {
    auto button = spawn_child(commands, parent, text_button(theme));
    with_hover_color_and_focus_click(button);
    button.observe<engine::ui::PointerRelease>(button_released);
    button.observe<engine::ui::PointerPress>(button_pressed);
    // A label that wraps stays centred in its button.
    LabelStyle centred = style;
    centred.layout.justify = engine::JustifyText::Center;
    spawn_label(commands, button.id(), text, centred);
    return button;
}

EditField spawn_edit_field(engine::Commands commands, engine::Entity parent, const assets::font::FontAssets& fonts,
                           const assets::theme::Theme& theme, FocusOrder order) {
    auto field = spawn_child(commands, parent, edit_field(theme), order);
    with_hover_color_and_focus_click(field);
    auto text = spawn_child(commands, field.id(), edit_text("", fonts.orbitron, theme));
    return {field, text};
}

}  // namespace client::ui::form
