#pragma once
// Pointer picking of UI nodes (pre-update phase, from the last layout).
//
// The hit list under the cursor is taken top-most first (drawing order); each hit that is hoverable
// joins the hovered set, and the walk stops at the first hit that blocks lower nodes. Nodes that are
// not displayed or hidden are never hit. Pointer events are triggered on the entities entering and
// leaving the hovered set (out before over) and, for every mouse button message of the frame, press
// and release on the hovered entities and click on those hovered at both press and release. Every
// pointer event bubbles to the ancestors of its target.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/entity.hpp"
#include "engine/core/math.hpp"
#include "engine/core/system.hpp"
#include "engine/window/input.hpp"

namespace engine::ui {

// How a node takes part in picking; nodes without it are hoverable and block lower nodes.
struct Pickable {
    bool should_block_lower = true;  // hits below this node are not considered
    bool is_hoverable = true;        // the node itself can be hovered and receive pointer events
    // Not picked and not blocking: pointer events go to what lies below (descendants still pick).
    static constexpr Pickable ignore() { return {false, false}; }
    friend bool operator==(const Pickable&, const Pickable&) = default;
};

// Hover tracking: true while the pointer hovers the node or one of its descendants.
struct Hovered {
    bool value = false;
    friend bool operator==(const Hovered&, const Hovered&) = default;
};

// Pointer events; `position` is the physical cursor position in the window.
struct PointerOver {
    Vec2 position;
    static constexpr bool bubbles = true;
};
struct PointerOut {
    Vec2 position;
    static constexpr bool bubbles = true;
};
struct PointerPress {
    MouseButton button = MouseButton::Left;
    Vec2 position;
    static constexpr bool bubbles = true;
};
struct PointerRelease {
    MouseButton button = MouseButton::Left;
    Vec2 position;
    static constexpr bool bubbles = true;
};
struct PointerClick {
    MouseButton button = MouseButton::Left;
    Vec2 position;
    static constexpr bool bubbles = true;
};

// Resource: the picking state, readable by systems that run after picking.
struct PointerState {
    std::optional<Vec2> position;                // physical cursor position, none outside the window
    std::vector<Entity> hovered;                 // top-most first
    std::array<std::vector<Entity>, 6> pressed;  // per MouseButton: hovered at its last press
    // This frame's button messages, in order, with the entities hovered at the time.
    struct ButtonEvent {
        MouseButton button;
        ButtonState state;
        std::vector<Entity> targets;
    };
    std::vector<ButtonEvent> frame_buttons;
};

// The picking system (registered by UiPlugin in the pre-update phase).
void ui_picking(SystemContext& cx);

}  // namespace engine::ui
