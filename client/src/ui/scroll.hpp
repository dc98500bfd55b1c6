#pragma once
// Wheel scrolling of list nodes.

#include <algorithm>

#include <engine/core/system.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/window/input.hpp>

namespace client::ui {

// Update phase: the wheel movement of this frame (40 px per line) scrolls every hovered list marked T;
// the offset never goes below 0 (the layout limits it to the content).
template <class T>
void scroll_list(engine::SystemContext& cx) {
  const auto* scroll = cx.get_resource<engine::AccumulatedMouseScroll>();
  if (!scroll || scroll->delta.y == 0.0f) return;
  const float step = scroll->unit == engine::MouseScrollUnit::Line ? scroll->delta.y * 40.0f : scroll->delta.y;
  for (auto [hovered, position] :
       cx.query<const engine::ui::Hovered, engine::Mut<engine::ui::ScrollPosition>>(engine::With<T>{})) {
    if (hovered.value) position->y = std::max(position.read().y + step, 0.0f);
  }
}

}  // namespace client::ui
