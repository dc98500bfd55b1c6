#pragma once
// Back buttons: a BackAction names the state to return to, or 255 to end the application.

#include <cstdint>
#include <engine/core/commands.hpp>
#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <string>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ui/mod.hpp"

namespace client::ui::back {

// The back action value that ends the application with a successful exit.
inline constexpr std::uint8_t BACK_EXIT = 255;

struct BackAction {
    std::uint8_t target = BACK_EXIT;
};

// Inserts BackAction and the observers back_clicked and back_applied.
engine::EntityCommands& with_back_action(engine::EntityCommands& widget, std::uint8_t target);

// Click on a widget with BackAction: click sound, then the exit or the next state.
void back_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
// Enter delivered to a widget with BackAction: as back_clicked.
void back_applied(engine::On<KeyEvent>& event, engine::SystemContext& cx);

// Spawns the back button (top left, FocusOrder 255) under `parent`, with a label of `text`.
engine::EntityCommands spawn_back_button(engine::Commands commands, engine::Entity parent,
                                         const assets::font::FontAssets& fonts, const assets::theme::Theme& theme,
                                         const std::string& text);

}  // namespace client::ui::back
