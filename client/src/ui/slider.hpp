#pragma once
// The themed slider: a track behind a row of fill, thumb and remainder whose grow factors follow
// the value.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/commands.hpp>
#include <engine/ui/style.hpp>
#include <utility>

#include "assets/theme.hpp"

namespace client::ecs::settings {
// On a volume slider: 0 edits the music volume, anything else the effects volume.
struct VolumeSetting {
    std::uint8_t value = 0;
};
}  // namespace client::ecs::settings

namespace client::ui::slider {

// The fill (left of the thumb) and remainder (right of it) nodes of a slider.
struct SliderParts {
    engine::Entity fill;
    engine::Entity remainder;
};

// Spawns a slider under `parent` with the given width, initial value and step, without a marker;
// returns the root.
engine::EntityCommands spawn_unmarked_slider(engine::Commands commands, engine::Entity parent,
                                             const assets::theme::Theme& theme, engine::ui::Val width, float value,
                                             float step);

// Spawns a slider whose root also carries `marker` (what the slider edits, e.g. VolumeSetting).
template <class Marker>
engine::EntityCommands spawn_slider(engine::Commands commands, engine::Entity parent, const assets::theme::Theme& theme,
                                    engine::ui::Val width, Marker marker, float value, float step) {
    auto root = spawn_unmarked_slider(commands, parent, theme, width, value, step);
    root.insert(std::move(marker));
    return root;
}

// Update phase: for each slider whose value changed, fill grow := v, remainder grow := 1 - v (v clamped to 0..1).
void update_slider_visuals(engine::SystemContext& cx);

class SliderPlugin : public engine::Plugin {
public:
    void build(engine::App& app) override;
};

}  // namespace client::ui::slider
