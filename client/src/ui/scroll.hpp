#pragma once
// Wheel scrolling of lists marked with T: 40 px per line, never above the top.

#include <algorithm>
#include <engine/core/query.hpp>
#include <engine/core/system.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/window/input.hpp>

namespace client::ui::scroll {

// Lines of a wheel step in logical px.
inline constexpr float LINE_HEIGHT = 40.0f;

// Update phase: moves every hovered T list by this frame's wheel amount (scroll y >= 0).
template <class T>
void scroll_list(engine::SystemContext& cx) {
    const auto* wheel = cx.get_resource<engine::AccumulatedMouseScroll>();
    if (wheel == nullptr || wheel->delta.y == 0.0f) return;
    const float step = wheel->unit == engine::MouseScrollUnit::Line ? wheel->delta.y * LINE_HEIGHT : wheel->delta.y;
    for (auto [e, hovered, position] :
         cx.query<engine::Entity, const engine::ui::Hovered, engine::Mut<engine::ui::ScrollPosition>>(
             engine::With<T>{})) {
        if (!hovered.value) continue;
        position->y = std::max(position.read().y + step, 0.0f);
    }
}

}  // namespace client::ui::scroll
