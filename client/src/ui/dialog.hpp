#pragma once
// The notification dialog bundle of the widget kit.

#include <tuple>

#include <engine/core/name.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>

#include "assets/theme.hpp"
#include "ui/mod.hpp"

namespace client::ui {

// An absolutely placed box near the top right (margin left 75%, top 5%; 20% by 5%), bordered left and
// right in error_color, corner radius 15 px, on text_box_background_color, stacked at 500.
inline auto dialog(const assets::theme::Theme& theme) {
  engine::ui::Node node;
  node.position_type = engine::ui::PositionType::Absolute;
  node.margin = engine::ui::UiRect{engine::ui::percent(75), engine::ui::px(0), engine::ui::percent(5), engine::ui::px(0)};
  node.width = engine::ui::percent(20);
  node.height = engine::ui::percent(5);
  node.border = engine::ui::UiRect::horizontal(engine::ui::px(1));
  node.justify_content = engine::ui::JustifyContent::Center;
  node.align_items = engine::ui::AlignItems::Center;
  return std::make_tuple(node, engine::ui::BorderColor::all(theme.error_color.to_color()),
                         engine::ui::BackgroundColor{theme.text_box_background_color.to_color()},
                         engine::ui::BorderRadius::all(engine::ui::px(15)), engine::ui::ZIndex{500},
                         engine::Name{"Dialog"}, engine::RenderLayers::layer(UI_LAYER));
}

}  // namespace client::ui
