#pragma once
// 2D meshes and colour materials. Meshes stay readable and writable in the mesh store; a
// changed mesh is drawn with its new data in the same frame.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/image.hpp"

namespace engine {

enum class PrimitiveTopology : std::uint8_t { TriangleList, LineList, LineStrip };

struct Mesh {
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    std::vector<Vec3> positions{};
    std::vector<Vec3> normals{};                 // optional
    std::vector<Vec2> uvs{};                     // optional
    std::vector<std::array<float, 4>> colors{};  // optional linear RGBA per vertex, multiplied by the material
    std::vector<std::uint32_t> indices{};        // empty: the vertices in order

    // A filled circle around the origin: centre plus `segments` rim vertices, counter-clockwise.
    static Mesh circle(float radius, std::uint32_t segments = 32);
    // An axis-aligned rectangle centred on the origin.
    static Mesh rectangle(float width, float height);
    std::size_t vertex_count() const { return positions.size(); }
};

enum class AlphaMode2d : std::uint8_t { Opaque, Blend };

struct ColorMaterial {
    Color color = Color::white();
    AlphaMode2d alpha_mode = AlphaMode2d::Blend;
    Handle<Image> texture{};  // empty: none
};

// Component: the mesh an entity draws.
struct Mesh2d {
    Handle<Mesh> mesh{};
};

// Component: the material the entity's mesh is drawn with (white when absent).
struct MeshMaterial2d {
    Handle<ColorMaterial> material{};
};

}  // namespace engine
