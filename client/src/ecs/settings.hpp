#pragma once
// The settings screen: music and effect volume sliders that save the settings file on final changes.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/observer.hpp>
#include <engine/ui/slider.hpp>

#include "ui/slider.hpp"

namespace client::ecs::settings {

// Root of the settings screen.
struct SettingsUi {};
// The screen's scrolling list.
struct SettingsList {};
// On a volume slider: 0 edits the music volume, anything else the effects volume.
struct VolumeSetting {
    std::uint8_t value = 0;
};
// A percent label showing the value of `slider`.
struct PercentLabel {
    engine::Entity slider;
};

// Entering Settings: builds the screen from the current Settings.
void spawn_ui(engine::SystemContext& cx);
// Leaving Settings: removes FocusElement and despawns the single SettingsUi root.
void despawn_ui(engine::SystemContext& cx);
// Observer of a volume slider's value changes: stores the clamped volume; on a final change
// saves the settings file, logging "Could not save the settings: <error>" on failure.
void setting_changed(engine::On<engine::ui::ValueChange>& event, engine::SystemContext& cx);
// Update phase in Settings: rewrites a percent label when its slider's value changed.
void update_percent_labels(engine::SystemContext& cx);

void SettingsPlugin(engine::App& app);

}  // namespace client::ecs::settings
