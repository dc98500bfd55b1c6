#pragma once
// The settings button ("*"): opens the settings screen, which returns to the origin state.

#include <cstdint>
#include <engine/core/commands.hpp>
#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ui/mod.hpp"

namespace client::ui::settings_button {

// On the settings button: the state the settings screen returns to.
struct OpenSettings {
    std::uint8_t origin = 2;
};

// The state the settings screen returns to (written when the settings button is used).
struct SettingsOrigin {
    std::uint8_t value = 2;
};

void settings_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void settings_applied(engine::On<KeyEvent>& event, engine::SystemContext& cx);

// Spawns the settings button (right of the back button, FocusOrder 254) under `parent`.
engine::EntityCommands spawn_settings_button(engine::Commands commands, engine::Entity parent,
                                             const assets::font::FontAssets& fonts, const assets::theme::Theme& theme,
                                             std::uint8_t origin);

}  // namespace client::ui::settings_button
