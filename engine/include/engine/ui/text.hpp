#pragma once
// UI text components: a node with `Text` is a leaf sized by its text and drawn with the shared text
// layout of the renderer, so measured and drawn text agree.

#include <cstdint>
#include <string>

#include "engine/core/asset.hpp"
#include "engine/render/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/text.hpp"

namespace engine::ui {

// The text of a UI node (UTF-8).
struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
};

// Font and size; the size is in logical px and is multiplied by the UI scale. With an empty handle
// the renderer's DefaultFont is used. `weight` is kept for fonts with weights; a single-instance font
// draws its own weight.
struct TextFont {
    Handle<Font> font;  // empty: the DefaultFont
    float font_size = 20.0f;
    std::uint16_t weight = 400;
    friend bool operator==(const TextFont&, const TextFont&) = default;
};

struct TextColor {
    Color color = Color::white();
    friend bool operator==(const TextColor&, const TextColor&) = default;
};

// Justification of the lines within the node, and where lines break.
struct TextBlock {
    JustifyText justify = JustifyText::Left;
    LineBreak line_break = LineBreak::WordBoundary;
    friend bool operator==(const TextBlock&, const TextBlock&) = default;
};

}  // namespace engine::ui
