#pragma once
// The themed slider: a track behind a row of fill, thumb and remainder whose grow factors follow
// the value.

#include <engine/core/app.hpp>
#include <engine/core/commands.hpp>
#include <engine/ui/style.hpp>
#include <utility>

#include "assets/theme.hpp"

namespace client::ui::slider {

// The fill (left of the thumb) and remainder (right of it) nodes of a slider.
struct SliderParts {
    engine::Entity fill;
    engine::Entity remainder;
};

namespace detail {
// The slider without the caller's marker.
engine::EntityCommands spawn_slider(engine::Commands commands, engine::Entity parent, const assets::theme::Theme& theme,
                                    engine::ui::Val width, float value, float step);
}  // namespace detail

// Spawns a slider under `parent` with the given width, initial value and step, its root carrying
// `marker` (the setting it edits, such as the settings screen's VolumeSetting); returns the root.
template <class Marker>
engine::EntityCommands spawn_slider(engine::Commands commands, engine::Entity parent, const assets::theme::Theme& theme,
                                    engine::ui::Val width, Marker marker, float value, float step) {
    auto root = detail::spawn_slider(commands, parent, theme, width, value, step);
    root.insert(std::move(marker));
    return root;
}

// Update phase: for each slider whose value changed, fill grow := v, remainder grow := 1 - v (v clamped to 0..1).
void update_slider_visuals(engine::SystemContext& cx);

void SliderPlugin(engine::App& app);

}  // namespace client::ui::slider
