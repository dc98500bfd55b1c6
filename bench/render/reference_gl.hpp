#pragma once
// The benchmark scene drawn by a minimal hand-written GL loop: one shader, one streamed vertex
// buffer, CPU-transformed quads and rings, one draw call per texture. The reference for the
// renderer's full frame time.

#include <cstdint>
#include <vector>

namespace bench_render {

struct ReferenceScene {
    std::uint32_t sprites = 2000, meshes = 500, labels = 200, glyphs_per_label = 10, ring_segments = 32;
};

class ReferenceGl {
public:
    bool init(std::uint32_t width, std::uint32_t height);
    // Builds and draws one frame; returns the number of vertices drawn.
    std::size_t frame(const ReferenceScene& scene, float time);
    ~ReferenceGl();

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, tex_ = 0, glyph_tex_ = 0, fbo_ = 0, target_ = 0;
    std::uint32_t width_ = 0, height_ = 0;
    std::vector<float> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace bench_render
