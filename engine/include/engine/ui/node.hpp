#pragma once
// UI node components: the style (`Node`, style.hpp) and what is drawn for it, the computed layout
// result, stacking and scrolling, and the UI scale.
//
// An entity with `Node` is a UI node; its UI-node children (engine hierarchy) are laid out inside it,
// and a node whose parent is not a UI node is a root placed in the primary window. Layout runs every
// frame in which something it depends on changed (post-update) and writes `ComputedNode`.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/image.hpp"
#include "engine/render/ui_draw.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/style.hpp"

namespace engine::ui {

// Fill of the node's border box (inside the rounded corners).
struct BackgroundColor {
    Color color = Color::none();
    friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

// Colours of the four border sides (widths come from Node::border).
struct BorderColor {
    Color left = Color::none(), right = Color::none(), top = Color::none(), bottom = Color::none();
    static constexpr BorderColor all(Color c) { return {c, c, c, c}; }
    friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii: px (times the UI scale) or % of the node's smaller side; a radius larger than half
// the smaller side is clamped to it, so a large radius makes a circle of a square node.
struct BorderRadius {
    Val top_left = px(0), top_right = px(0), bottom_right = px(0), bottom_left = px(0);
    static constexpr BorderRadius all(Val v) { return {v, v, v, v}; }
    friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

// An image stretched over the node's padding box, multiplied by `color`. Without a set width and
// height the node takes the image's pixel size (times the UI scale), keeping its aspect ratio.
struct ImageNode {
    Handle<Image> image;
    Color color = Color::white();
    bool flip_x = false;
    bool flip_y = false;  // mirror vertically (for images whose rows are stored bottom-up)
    friend bool operator==(const ImageNode&, const ImageNode&) = default;
};

// Order among siblings (higher is drawn later, on top); ties keep the hierarchy order.
struct ZIndex {
    std::int32_t value = 0;
    friend bool operator==(const ZIndex&, const ZIndex&) = default;
};

// Lifts the node (with its descendants) out of its parent and orders it among the roots.
struct GlobalZIndex {
    std::int32_t value = 0;
    friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

// Scroll offset of a node whose overflow scrolls, in logical px. Layout clamps it to the scrollable
// range (0 to content minus the visible height) and writes the clamped value back.
struct ScrollPosition {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

// Marker of buttons.
struct Button {};

// The layout result of a node, in physical pixels of the window (origin top-left, y down).
struct ComputedNode {
    Vec2 position;  // border-box top-left
    Vec2 size;      // border-box size
    Edges border, padding;
    Vec2 content_size;              // extent of the children (scrollable size)
    std::optional<UiRectF> clip;    // the area the node is visible in (scrolling or clipping ancestors)
    std::uint32_t stack_index = 0;  // drawing order: higher is on top
    bool visible = false;           // displayed and not hidden (display none, Visibility)
    float scale = 1.0f;             // the UI scale times the window scale factor used

    // True if the physical point lies in the border box and inside the clip.
    bool contains(Vec2 p) const;
    Vec2 center() const { return {position.x + size.x * 0.5f, position.y + size.y * 0.5f}; }
    friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

// Resource: multiplies every px length and font size of the UI.
struct UiScale {
    float value = 1.0f;
    friend bool operator==(const UiScale&, const UiScale&) = default;
};

}  // namespace engine::ui
