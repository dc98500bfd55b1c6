#pragma once
// Text drawn in the world: laid out with the shared text layout, one world unit per text pixel
// before the entity's scale, placed by its anchor.

#include <optional>
#include <string>

#include "engine/core/asset.hpp"
#include "engine/render/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/text.hpp"

namespace engine {

// Resource: the font of texts that name none.
struct DefaultFont {
    Handle<Font> font{};
};

struct Text2d {
    std::string text{};
    Handle<Font> font{};  // empty: DefaultFont
    float font_size = 20.0f;
    Color color = Color::white();
    JustifyText justify = JustifyText::Left;
    std::optional<float> wrap_width{};
    Anchor anchor{};
};

}  // namespace engine
