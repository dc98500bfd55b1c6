#pragma once
// The UI draw seam: screen-space items the UI layer lays out and the renderer draws.
//
// Contract:
// - The UI layer rewrites `UiDrawList::items` whenever its output changes (or every frame); the
//   renderer draws the list as it stands at the end of the frame.
// - Items are drawn in list order (later over earlier) with premultiplied alpha, after the
//   world items of the camera that draws them.
// - Coordinates are physical pixels of that camera's viewport, origin top-left, y down.
// - An item is drawn by `camera` when set; otherwise by the default UI camera: the active camera
//   marked `IsDefaultUiCamera`, else the highest-order active camera drawing to the window.
// - On an HDR camera the items are drawn after tone mapping and bloom, so colours stay exact.
// - `clip`, when set, limits the item to that rectangle (scroll areas).
// - Glyph positions come from layout_text; a glyph run at `origin` draws each glyph with its
//   pen at origin + pen, so measured and drawn text agree.

#include <array>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/entity.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/text.hpp"

namespace engine {

struct UiRectF {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const UiRectF&) const = default;
};

// A rounded rectangle with a background and per-side borders (drawn with a signed-distance
// shader). Borders lie inside the rectangle.
struct UiRoundedRect {
    UiRectF rect{};
    Color background = Color::none();
    std::array<float, 4> border_widths{0, 0, 0, 0};  // left, right, top, bottom
    std::array<Color, 4> border_colors{Color::none(), Color::none(), Color::none(), Color::none()};  // same order
    std::array<float, 4> corner_radii{0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left
};

// An image stretched over a rectangle, multiplied by `tint`.
struct UiImage {
    UiRectF rect{};
    Handle<Image> image{};
    Color tint = Color::white();
    // Mirror vertically. Render-target images are stored upright here, so they need no flip.
    bool flip_y = false;
    bool flip_x = false;
};

// Positioned glyphs of one font, size and colour.
struct UiGlyphRun {
    Vec2 origin{};  // top-left of the text block
    Handle<Font> font{};
    float font_size = 16.0f;  // physical pixels per em
    Color color = Color::white();
    std::vector<PositionedGlyph> glyphs{};
};

struct UiDrawItem {
    std::variant<UiRoundedRect, UiImage, UiGlyphRun> shape{};
    std::optional<UiRectF> clip{};
    Entity camera = Entity::null();
};

// Resource: every UI item of the frame, in drawing order.
struct UiDrawList {
    std::vector<UiDrawItem> items{};
};

// Marker: the camera that draws UI items which name no camera.
struct IsDefaultUiCamera {};

}  // namespace engine
