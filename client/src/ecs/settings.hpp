#pragma once
// The settings screen: the music and effect volume sliders, saved to the settings file on final changes.

#include <cstdint>
#include <string>

#include <engine/core/app.hpp>
#include <engine/core/observer.hpp>
#include <engine/ui/slider.hpp>

namespace client::ecs::settings {

// Marker of the settings screen's root.
struct SettingsUi {};
// Marker of the settings screen's scrolling list.
struct SettingsList {};

// On a volume slider: 0 edits the music volume, any other value the effects volume.
struct VolumeSetting {
  std::uint8_t value = 0;
  bool operator==(const VolumeSetting&) const = default;
};

// On a percent label: the slider whose value it shows.
struct PercentLabel {
  engine::Entity slider;
};

// round(value x 100) with halves away from zero, negative (or NaN) as 0, followed by "%".
std::string percent_text(float value);

// On entering Settings: the back button to SettingsOrigin (PreAuthentication without one), the title
// and the list with one row per volume (title, slider, percent label).
void spawn_ui(engine::SystemContext& cx);
// On leaving Settings: removes FocusElement and despawns the single SettingsUi root.
void despawn_ui(engine::SystemContext& cx);
// Update phase, in Settings: rewrites the percent labels whose slider value changed.
void update_percent_labels(engine::SystemContext& cx);
// Observer of a volume slider's value changes: stores the clamped value in Settings and, for a final
// change, writes the settings file (logging "Could not save the settings: <error>" on failure).
void setting_changed(engine::On<engine::ui::ValueChange>& event, engine::SystemContext& cx);

// Registers the screen's systems.
class SettingsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ecs::settings
