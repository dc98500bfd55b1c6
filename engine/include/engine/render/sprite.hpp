#pragma once
// Sprites: an image (or one cell of an atlas) drawn as a quad at its entity's transform.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/image.hpp"

namespace engine {

// Pixel rectangle of an image (origin top-left).
struct URect {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const URect&) const = default;
};

// Cells of a sprite sheet.
struct TextureAtlasLayout {
    std::uint32_t width = 0, height = 0;  // of the image the cells index into
    std::vector<URect> textures{};
    // A grid of columns x rows cells of `tile` pixels, numbered row by row from the top left,
    // with `padding` between cells and `offset` before the first.
    static TextureAtlasLayout from_grid(std::uint32_t tile_width, std::uint32_t tile_height, std::uint32_t columns,
                                        std::uint32_t rows, std::uint32_t padding_x = 0, std::uint32_t padding_y = 0,
                                        std::uint32_t offset_x = 0, std::uint32_t offset_y = 0);
    std::size_t len() const { return textures.size(); }
};

struct TextureAtlas {
    Handle<TextureAtlasLayout> layout{};
    std::size_t index = 0;
};

// Where the entity's position lies in the quad: (-0.5, -0.5) bottom left to (0.5, 0.5) top right.
struct Anchor {
    Vec2 offset{0.0f, 0.0f};
    static constexpr Anchor center() { return {}; }
    static constexpr Anchor bottom_left() { return {{-0.5f, -0.5f}}; }
    static constexpr Anchor bottom_center() { return {{0.0f, -0.5f}}; }
    static constexpr Anchor bottom_right() { return {{0.5f, -0.5f}}; }
    static constexpr Anchor center_left() { return {{-0.5f, 0.0f}}; }
    static constexpr Anchor center_right() { return {{0.5f, 0.0f}}; }
    static constexpr Anchor top_left() { return {{-0.5f, 0.5f}}; }
    static constexpr Anchor top_center() { return {{0.0f, 0.5f}}; }
    static constexpr Anchor top_right() { return {{0.5f, 0.5f}}; }
    bool operator==(const Anchor&) const = default;
};

// A sprite. Its size is `custom_size` when set, else the atlas cell's or the image's pixel
// size (one world unit per pixel), before the entity's scale.
struct Sprite {
    Handle<Image> image{};
    Color color = Color::white();
    bool flip_x = false, flip_y = false;
    std::optional<Vec2> custom_size{};
    TextureAtlas texture_atlas{};  // an empty layout: the whole image
    Anchor anchor{};

    static Sprite from_image(Handle<Image> h) {
        Sprite s{};
        s.image = std::move(h);
        return s;
    }
    static Sprite from_atlas_image(Handle<Image> h, TextureAtlas atlas) {
        Sprite s{};
        s.image = std::move(h);
        s.texture_atlas = std::move(atlas);
        return s;
    }
};

}  // namespace engine
