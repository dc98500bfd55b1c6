#pragma once
// Widget wiring shared by the menu forms: text buttons with their hover, press and focus
// feedback, edit fields with the text inside them, and the screens' label style.

#include <engine/core/commands.hpp>
#include <string>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ui/mod.hpp"

namespace client::ui::form {

// Labels of the menu screens: the first font at 20 px, weight 400, text colour, default layout.
LabelStyle screen_label_style(const assets::font::FontAssets& fonts, const assets::theme::Theme& theme);

// Spawns a label of `text` under `parent`.
engine::EntityCommands spawn_label(engine::Commands commands, engine::Entity parent, std::string text,
                                   const LabelStyle& style);

// Spawns under `parent` a text_button with hover colours, focus on click, press and release
// feedback and a label of `text` in `style`, centred; the caller adds its markers and observers.
engine::EntityCommands spawn_text_button(engine::Commands commands, engine::Entity parent,
                                         const assets::theme::Theme& theme, const std::string& text,
                                         const LabelStyle& style);

// An edit field and the text inside it.
struct EditField {
    engine::EntityCommands field;
    engine::EntityCommands text;
};

// Spawns under `parent` an edit_field with `order`, hover colours and focus on click, holding an
// empty edit_text; the caller adds the field's edit observer and the text's markers.
EditField spawn_edit_field(engine::Commands commands, engine::Entity parent, const assets::font::FontAssets& fonts,
                           const assets::theme::Theme& theme, FocusOrder order);

}  // namespace client::ui::form
