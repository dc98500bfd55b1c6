#include "engine/render/mesh.hpp"

#include <cmath>

#include "engine/render/sprite.hpp"

namespace engine {

Mesh Mesh::circle(float radius, std::uint32_t segments) {
    Mesh m;
    segments = std::max<std::uint32_t>(segments, 3);
    m.positions.push_back({0, 0, 0});
    m.normals.push_back({0, 0, 1});
    m.uvs.push_back({0.5f, 0.5f});
    const float step = 6.2831855f / static_cast<float>(segments);
    for (std::uint32_t i = 0; i < segments; ++i) {
        // Start at the top and run counter-clockwise.
        const float a = 1.5707964f + step * static_cast<float>(i);
        const float c = std::cos(a), s = std::sin(a);
        m.positions.push_back({radius * c, radius * s, 0});
        m.normals.push_back({0, 0, 1});
        m.uvs.push_back({0.5f * (c + 1.0f), 1.0f - 0.5f * (s + 1.0f)});
    }
    for (std::uint32_t i = 1; i <= segments; ++i) {
        m.indices.push_back(0);
        m.indices.push_back(i);
        m.indices.push_back(i == segments ? 1 : i + 1);
    }
    return m;
}

Mesh Mesh::rectangle(float width, float height) {
    Mesh m;
    const float hx = width * 0.5f, hy = height * 0.5f;
    m.positions = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    m.normals.assign(4, {0, 0, 1});
    m.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

TextureAtlasLayout TextureAtlasLayout::from_grid(std::uint32_t tw, std::uint32_t th, std::uint32_t columns,
                                                 std::uint32_t rows, std::uint32_t px, std::uint32_t py,
                                                 std::uint32_t ox, std::uint32_t oy) {
    TextureAtlasLayout l;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c)
            l.textures.push_back({ox + c * (tw + px), oy + r * (th + py), tw, th});
    l.width = ox + columns * tw + (columns > 0 ? (columns - 1) * px : 0);
    l.height = oy + rows * th + (rows > 0 ? (rows - 1) * py : 0);
    return l;
}

}  // namespace engine
