#include "reference_gl.hpp"

#include <epoxy/gl.h>

#include <cmath>

namespace bench_render {

namespace {
const char* kVs = R"(#version 330 core
layout(location = 0) in vec3 p; layout(location = 1) in vec2 uv; layout(location = 2) in vec4 c;
uniform mat4 m; out vec2 v_uv; out vec4 v_c;
void main() { gl_Position = m * vec4(p, 1.0); v_uv = uv; v_c = c; })";
// Nothing sets the sampler t, so it keeps its default of 0 and reads whatever is bound to texture
// unit 0.
const char* kFs = R"(#version 330 core
in vec2 v_uv; in vec4 v_c; uniform sampler2D t; out vec4 o;
void main() { o = v_c * texture(t, v_uv); })";

unsigned shader(GLenum type, const char* src) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}
}  // namespace

bool ReferenceGl::init(std::uint32_t width, std::uint32_t height) {
    width_ = width;
    height_ = height;
    program_ = glCreateProgram();
    const unsigned vs = shader(GL_VERTEX_SHADER, kVs), fs = shader(GL_FRAGMENT_SHADER, kFs);
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (ok == 0) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    std::vector<std::uint8_t> px(256 * 256 * 4, 200);
    for (unsigned t : {0u, 1u}) {
        unsigned& tex = t == 0 ? tex_ : glyph_tex_;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    // Draw into an sRGB texture of the window size and copy it to the window, as the renderer does.
    glGenTextures(1, &target_);
    glBindTexture(GL_TEXTURE_2D, target_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
    return true;
}

ReferenceGl::~ReferenceGl() {
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteTextures(1, &tex_);
    glDeleteTextures(1, &glyph_tex_);
    glDeleteTextures(1, &target_);
    glDeleteFramebuffers(1, &fbo_);
}

std::size_t ReferenceGl::frame(const ReferenceScene& scene, float time) {
    vertices_.clear();
    indices_.clear();
    auto vertex = [&](float x, float y, float z, float u, float v, float r, float g, float b, float a) {
        vertices_.insert(vertices_.end(), {x, y, z, u, v, r * a, g * a, b * a, a});
    };
    auto quad = [&](float cx, float cy, float hw, float hh, float angle, float z) {
        const float c = std::cos(angle), s = std::sin(angle);
        const auto base = static_cast<std::uint32_t>(vertices_.size() / 9);
        const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh}, us[4] = {0, 0.25f, 0.25f, 0},
                    vs[4] = {0.25f, 0.25f, 0, 0};
        for (int i = 0; i < 4; ++i)
            vertex(cx + c * xs[i] - s * ys[i], cy + s * xs[i] + c * ys[i], z, us[i], vs[i], 1, 1, 1, 1);
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    for (std::uint32_t i = 0; i < scene.sprites; ++i)
        quad(std::fmod(i * 37.0f, 1280.0f) - 640.0f, std::fmod(i * 53.0f, 720.0f) - 360.0f, 16, 16, time + i * 0.01f,
             0);
    const std::size_t sprite_indices = indices_.size();
    for (std::uint32_t m = 0; m < scene.meshes; ++m) {
        const float cx = std::fmod(m * 71.0f, 1280.0f) - 640.0f, cy = std::fmod(m * 29.0f, 720.0f) - 360.0f;
        const auto base = static_cast<std::uint32_t>(vertices_.size() / 9);
        for (std::uint32_t k = 0; k <= scene.ring_segments; ++k) {
            const float a = 6.2831855f * k / scene.ring_segments;
            for (float r : {10.0f, 14.0f})
                vertex(cx + r * std::sin(a), cy + r * std::cos(a), 0, 0, 0, 0.5f, 1, 0.2f, 1);
        }
        for (std::uint32_t k = 0; k < scene.ring_segments; ++k) {
            const std::uint32_t b = base + 2 * k;
            indices_.insert(indices_.end(), {b, b + 3, b + 1, b, b + 2, b + 3});
        }
    }
    const std::size_t mesh_indices = indices_.size() - sprite_indices;
    for (std::uint32_t l = 0; l < scene.labels; ++l)
        for (std::uint32_t g = 0; g < scene.glyphs_per_label; ++g)
            quad(std::fmod(l * 97.0f, 1200.0f) - 600.0f + g * 8.0f, std::fmod(l * 41.0f, 700.0f) - 350.0f, 4, 6, 0, 0);
    const std::size_t text_indices = indices_.size() - sprite_indices - mesh_indices;

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    glClearColor(0.05f, 0.05f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    const float sx = 2.0f / width_, sy = 2.0f / height_;
    const float m[16] = {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, -0.001f, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program_, "m"), 1, GL_FALSE, m);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 4), indices_.data(),
                 GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, tex_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sprite_indices + mesh_indices), GL_UNSIGNED_INT, nullptr);
    glBindTexture(GL_TEXTURE_2D, glyph_tex_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(text_indices), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>((sprite_indices + mesh_indices) * 4));
    // Copy to the window.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0, 0, static_cast<GLint>(width_),
                      static_cast<GLint>(height_), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return vertices_.size() / 9;
}

}  // namespace bench_render
