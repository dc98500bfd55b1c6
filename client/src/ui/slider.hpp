#pragma once
// The volume slider of the widget kit: a track behind a fill, a round thumb and the remainder.

#include <engine/core/app.hpp>
#include <engine/core/commands.hpp>
#include <engine/ui/style.hpp>

#include "assets/theme.hpp"
#include "ecs/settings.hpp"

namespace client::ui::slider {

// The two parts of a slider whose grow factors follow its value.
struct SliderParts {
  engine::Entity fill;       // left of the thumb
  engine::Entity remainder;  // right of the thumb
};

// Spawns a slider under `parent`: `width` in `width_unit`, value 0..1 in steps of `step` (three
// decimals), carrying `setting`. Returns the slider root.
engine::EntityCommands spawn_slider(engine::Commands commands, engine::Entity parent, const assets::theme::Theme& theme,
                                    engine::ui::Val::Unit width_unit, ecs::settings::VolumeSetting setting, float value,
                                    float step, float width);

// Update phase: for every slider whose value changed, fill grows by v and the remainder by 1 - v
// (v clamped to 0..1).
void update_slider_visuals(engine::SystemContext& cx);

// Adds update_slider_visuals.
class SliderPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ui::slider
