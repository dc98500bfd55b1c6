#include "ui/slider.hpp"

#include <algorithm>

#include <engine/core/name.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/slider.hpp>

#include "ui/mod.hpp"

namespace client::ui::slider {

namespace {

engine::ui::Node bar(float grow) {
  engine::ui::Node node;
  node.height = engine::ui::px(8);
  node.min_width = engine::ui::px(0);
  node.flex_basis = engine::ui::px(0);
  node.flex_grow = grow;
  return node;
}

}  // namespace

engine::EntityCommands spawn_slider(engine::Commands commands, engine::Entity parent, const assets::theme::Theme& theme,
                                    engine::ui::Val::Unit width_unit, ecs::settings::VolumeSetting setting, float value,
                                    float step, float width) {
  const auto layer = engine::RenderLayers::layer(UI_LAYER);
  const auto radius = engine::ui::BorderRadius::all(engine::ui::px(4));

  engine::ui::Node track;
  track.position_type = engine::ui::PositionType::Absolute;
  track.left = engine::ui::px(0);
  track.right = engine::ui::px(0);
  track.top = engine::ui::px(8);
  track.height = engine::ui::px(8);
  engine::ui::Node thumb;
  thumb.width = engine::ui::px(24);
  thumb.height = engine::ui::px(24);
  thumb.flex_grow = 0.0f;
  thumb.flex_shrink = 0.0f;
  engine::ui::Node root;
  root.width = engine::ui::Val{width_unit, width};
  root.height = engine::ui::px(24);
  root.align_items = engine::ui::AlignItems::Center;

  auto slider = commands.spawn(root);
  slider.set_parent(parent);
  const engine::Entity id = slider.id();
  slider.with_child(track, radius, engine::ui::BackgroundColor{theme.neutral_color.to_color()}, layer);
  const engine::Entity fill =
      slider.with_child(bar(value), radius, engine::ui::BackgroundColor{theme.text_color.to_color()}, layer).id();
  slider.with_child(thumb, engine::ui::BorderRadius::all(engine::ui::px(1000)),
                    engine::ui::BackgroundColor{theme.text_color.to_color()}, engine::ui::SliderThumb{}, layer);
  const engine::Entity remainder = slider.with_child(bar(1.0f - value), radius, layer).id();
  slider.insert(engine::ui::Slider{}, engine::ui::SliderValue{value}, engine::ui::SliderRange{0.0f, 1.0f},
                engine::ui::SliderStep{step}, engine::ui::SliderPrecision{3}, SliderParts{fill, remainder}, setting,
                engine::Name{"Slider"}, layer);
  slider.observe<engine::ui::ValueChange>(engine::ui::slider_self_update);
  return commands.entity(id);
}

void update_slider_visuals(engine::SystemContext& cx) {
  auto& world = cx.world();
  std::vector<std::pair<SliderParts, float>> changed;
  for (auto [parts, value] : cx.query<const SliderParts, const engine::ui::SliderValue>(engine::Changed<engine::ui::SliderValue>{}))
    changed.emplace_back(parts, std::clamp(value.value, 0.0f, 1.0f));
  for (const auto& [parts, v] : changed) {
    if (auto fill = world.get_mut<engine::ui::Node>(parts.fill); fill && fill.read().flex_grow != v) fill->flex_grow = v;
    if (auto rest = world.get_mut<engine::ui::Node>(parts.remainder); rest && rest.read().flex_grow != 1.0f - v)
      rest->flex_grow = 1.0f - v;
  }
}

void SliderPlugin::build(engine::App& app) {
  app.add_system(engine::Phase::Update, update_slider_visuals, "update_slider_visuals");
}

}  // namespace client::ui::slider
