#include "ecs/settings.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include <engine/core/commands.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/state.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/ui/text.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "../settings.hpp"
#include "ui/back.hpp"
#include "ui/mod.hpp"
#include "ui/scroll.hpp"
#include "ui/settings_button.hpp"
#include "ui/slider.hpp"

namespace client::ecs::settings {

using game_state::GameState;

std::string percent_text(float value) {
  const float rounded = std::round(value * 100.0f);
  const long whole = rounded > 0.0f ? static_cast<long>(rounded) : 0;
  return fmt::format("{}%", whole);
}

namespace {

struct VolumeRow {
  const char* title;
  VolumeSetting setting;
  float value;
};

void spawn_row(engine::Commands commands, engine::Entity list, const assets::theme::Theme& theme,
               const ui::LabelStyle& style, const VolumeRow& row) {
  const auto layer = engine::RenderLayers::layer(ui::UI_LAYER);
  engine::ui::Node row_node;
  row_node.padding = engine::ui::UiRect::all(engine::ui::px(10));
  row_node.align_items = engine::ui::AlignItems::Center;
  row_node.justify_content = engine::ui::JustifyContent::SpaceBetween;
  row_node.flex_shrink = 0.0f;
  auto row_entity = commands.spawn(row_node, engine::Name{row.title}, layer);
  row_entity.set_parent(list);
  ui::spawn_child(commands, row_entity.id(), ui::label(row.title, style));

  engine::ui::Node group;
  group.flex_direction = engine::ui::FlexDirection::Row;
  group.align_items = engine::ui::AlignItems::Center;
  group.column_gap = engine::ui::px(15);
  auto container = commands.spawn(group, layer);
  container.set_parent(row_entity.id());

  auto slider = ui::slider::spawn_slider(commands, container.id(), theme, engine::ui::Val::Unit::Vw, row.setting,
                                         row.value, 0.05f, 20.0f);
  slider.observe<engine::ui::ValueChange>(setting_changed);
  auto percent = ui::spawn_child(commands, container.id(), ui::label(percent_text(row.value), style),
                                 PercentLabel{slider.id()});
  engine::ui::Node percent_node;
  percent_node.min_width = engine::ui::px(60);
  percent.insert(percent_node);
}

}  // namespace

void spawn_ui(engine::SystemContext& cx) {
  auto& world = cx.world();
  const auto& theme = world.resource<assets::theme::Theme>();
  const auto& fonts = world.resource<assets::font::FontAssets>();
  const auto& current = world.resource<::client::settings::Settings>();
  const auto* origin_resource = world.get_resource<ui::settings_button::SettingsOrigin>();
  const std::uint8_t origin =
      origin_resource ? origin_resource->value : static_cast<std::uint8_t>(GameState::PreAuthentication);
  const ui::LabelStyle style = ui::centred_style(fonts.orbitron, 20.0f, theme.text_color);

  auto commands = cx.commands();
  auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), SettingsUi{});
  auto back = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
  ui::back::with_back_action(back, origin);
  ui::spawn_child(commands, root.id(), ui::label("Settings", style));

  engine::ui::Node list_node;
  list_node.width = engine::ui::vw(50);
  list_node.height = engine::ui::vh(60);
  list_node.margin = engine::ui::UiRect::all(engine::ui::px(10));
  list_node.flex_direction = engine::ui::FlexDirection::Column;
  list_node.overflow = engine::ui::Overflow::scroll_y();
  auto list = commands.spawn(list_node, engine::ui::BackgroundColor{theme.text_box_background_color.to_color()},
                             engine::ui::ScrollPosition{}, engine::ui::Hovered{}, SettingsList{},
                             engine::Name{"Settings list"}, engine::RenderLayers::layer(ui::UI_LAYER));
  list.set_parent(root.id());

  const VolumeRow rows[] = {{"Music volume", VolumeSetting{0}, current.music},
                            {"Effect volume", VolumeSetting{1}, current.effects}};
  for (const VolumeRow& row : rows) spawn_row(commands, list.id(), theme, style, row);
}

void despawn_ui(engine::SystemContext& cx) {
  auto commands = cx.commands();
  commands.remove_resource<resources::FocusElement>();
  auto roots = cx.query<engine::Entity>(engine::With<SettingsUi>{});
  if (auto single = roots.single()) commands.despawn(std::get<0>(*single));
}

void update_percent_labels(engine::SystemContext& cx) {
  auto& world = cx.world();
  std::vector<std::pair<engine::Entity, std::string>> updates;
  for (auto [entity, label] : cx.query<engine::Entity, const PercentLabel>(engine::With<engine::ui::Text>{})) {
    const auto ticks = world.component_ticks<engine::ui::SliderValue>(label.slider);
    if (!ticks || !ticks->is_changed(cx.last_run())) continue;
    updates.emplace_back(entity, percent_text(world.get<engine::ui::SliderValue>(label.slider)->value));
  }
  for (auto& [entity, text] : updates) world.set_if_neq(entity, engine::ui::Text{std::move(text)});
}

void setting_changed(engine::On<engine::ui::ValueChange>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const auto* setting = world.get<VolumeSetting>(event.entity());
  if (!setting) return;
  const float v = std::clamp(event->value, 0.0f, 1.0f);
  auto current = world.resource_mut<::client::settings::Settings>();
  if (setting->value == 0)
    current->music = v;
  else
    current->effects = v;
  if (!event->is_final) return;
  if (auto error = ::client::settings::save_settings(current.read()))
    engine::log::warn("Could not save the settings: {}", error->message);
}

void SettingsPlugin::build(engine::App& app) {
  app.on_enter(GameState::Settings, spawn_ui, "spawn_ui");
  app.on_exit(GameState::Settings, despawn_ui, "despawn_ui");
  app.add_system(engine::Phase::Update, update_percent_labels, "update_percent_labels")
      .run_if(engine::in_state(GameState::Settings));
  app.add_system(engine::Phase::Update, ui::scroll_list<SettingsList>, "scroll_list")
      .run_if(engine::in_state(GameState::Settings));
}

}  // namespace client::ecs::settings
