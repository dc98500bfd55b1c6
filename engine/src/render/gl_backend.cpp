// OpenGL 3.3 core backend.
//
// Steps per frame:
//   1. sync textures: upload changed images and glyph pages, (re)allocate render targets;
//   2. clear the window target (an sRGB texture of the drawable size) to the window clear colour;
//   3. for every pass in order: draw into the target directly (LDR, one sample), or into a
//      multisampled buffer whose samples are averaged straight onto the target (LDR), or into an
//      intermediate buffer (HDR, resolved first when multisampled) that is bloomed, tone mapped
//      and composited over the target; composites replace when the pass clears, else blend
//      premultiplied "over";
//   4. present: copy the window target to the default framebuffer (sRGB-encoded, flipped), swap.
// Every offscreen target keeps its top row first, so image targets sample like uploaded images.

#include "engine/render/gl_backend.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/render/glyph_atlas.hpp"
#include "engine/render/image.hpp"
#include "gl_shaders.hpp"
#include "premultiply.hpp"

namespace engine {

void NullBackend::render(const RenderFrame& frame) {
    Stats s;
    s.passes = frame.passes.size();
    for (const auto& p : frame.passes) {
        s.world_vertices += p.vertices.size();
        s.world_batches += p.batches.size();
        s.ui_vertices += p.ui_vertices.size();
        s.ui_batches += p.ui_batches.size();
    }
    stats_ = s;
    ++frames_;
}

namespace {

GLuint compile(GLenum type, const char* src, std::string& err) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        err = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint link(const char* vs, const char* fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (v == 0) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (f == 0) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        err = std::string("program link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct Texture {
    GLuint tex = 0;
    GLuint fbo = 0;  // render targets only
    std::uint32_t width = 0, height = 0;
    std::uint64_t revision = 0;
    bool target = false;
    ImageSampler sampler = ImageSampler::Linear;
    bool failed = false;  // the GPU cannot hold it at this revision; drawn as missing
    bool kept = false;    // the image's only copy: not freed when idle
    bool used = false;
    std::uint64_t last_used_frame = 0;
};

// Textures of images no frame has drawn with for this many frames are freed.
constexpr std::uint64_t kTextureIdleFrames = 600;

// Multisampled colour is a texture resolved by our own shader, not by glBlitFramebuffer: Mesa's
// software rasteriser compiles its blit shader anew in every process (about 0.1 s on the first
// frame), while ours comes from its shader cache like every other program.
struct Intermediate {
    GLuint ms_fbo = 0, ms_tex = 0;  // multisampled colour, when samples > 1
    GLuint fbo = 0, tex = 0;        // single-sample texture (HDR, or one sample); none for LDR MSAA
    std::uint32_t samples = 1;
    bool used = false;
};

void release(Intermediate& i) {
    if (i.fbo != 0) glDeleteFramebuffers(1, &i.fbo);
    if (i.tex != 0) glDeleteTextures(1, &i.tex);
    if (i.ms_fbo != 0) glDeleteFramebuffers(1, &i.ms_fbo);
    if (i.ms_tex != 0) glDeleteTextures(1, &i.ms_tex);
}

struct BloomChain {
    std::vector<GLuint> tex, fbo;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> size;
    bool used = false;
};

void release(BloomChain& b) {
    glDeleteTextures(static_cast<GLsizei>(b.tex.size()), b.tex.data());
    glDeleteFramebuffers(static_cast<GLsizei>(b.fbo.size()), b.fbo.data());
}

class GlBackend final : public RenderBackend {
public:
    explicit GlBackend(std::shared_ptr<Surface> surface) : keep_(std::move(surface)), surface_(*keep_) {}
    ~GlBackend() override;
    std::string init();
    void render(const RenderFrame& frame) override;
    std::optional<std::vector<std::uint8_t>> read_window_pixels(std::uint32_t& w, std::uint32_t& h) override;
    bool draws() const override { return true; }
    bool takes_compressed_images() const override { return takes_blocks_; }
    bool keep_texture(std::uint64_t id, const Image& image) override;
    void release_texture(std::uint64_t id) override;

private:
    void upload_image(Texture& t, const Image& img);
    // Brings the texture of image `id` up to the image's revision.
    void sync_image(std::uint64_t id, const Image& img);
    void sync_textures(const RenderFrame& frame);
    void ensure_window_target(std::uint32_t w, std::uint32_t h);
    GLuint texture_for(const TextureKey& key);
    Intermediate& intermediate(std::uint32_t w, std::uint32_t h, bool hdr, std::uint32_t samples);
    BloomChain& bloom_chain(std::uint32_t w, std::uint32_t h, const Bloom& b);
    void draw_pass(const FramePass& pass);
    // Draws the pass's world items and/or UI items into the bound framebuffer and viewport.
    void draw_geometry(const FramePass& pass, std::uint32_t vw, std::uint32_t vh, bool world, bool ui);
    void run_bloom(GLuint scene, std::uint32_t w, std::uint32_t h, const Bloom& b, GLuint& out_tex, float& weight0);
    void fullscreen(GLuint program, GLuint tex, bool flip);
    // Draws the mean of each texel's samples of `im` over the bound framebuffer's viewport, whose
    // lower-left corner is (x, y).
    void resolve(const Intermediate& im, GLint x, GLint y);
    GLint uniform(GLuint p, const char* name) { return glGetUniformLocation(p, name); }

    std::shared_ptr<Surface> keep_;
    Surface& surface_;
    GLuint world_prog_ = 0, ui_prog_ = 0, copy_prog_ = 0, down_prog_ = 0, up_prog_ = 0, tonemap_prog_ = 0,
           resolve_prog_ = 0;
    GLuint world_vao_ = 0, world_vbo_ = 0, world_ibo_ = 0;
    GLuint ui_vao_ = 0, ui_vbo_ = 0, ui_ibo_ = 0;
    GLuint empty_vao_ = 0;
    GLuint white_ = 0;
    Texture window_target_;
    std::unordered_map<std::uint64_t, Texture> images_;
    std::vector<Texture> glyph_pages_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, bool, std::uint32_t>, Intermediate> intermediates_;
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, BloomChain> blooms_;
    std::vector<std::uint8_t> upload_;
    const RenderFrame* frame_ = nullptr;
    std::uint64_t frame_number_ = 0;
    std::uint32_t max_samples_ = 1;
    std::uint32_t max_texture_size_ = 0;
    bool takes_blocks_ = false;  // sRGB S3TC textures
};

GlBackend::~GlBackend() {
    surface_.make_current();
    for (GLuint p : {world_prog_, ui_prog_, copy_prog_, down_prog_, up_prog_, tonemap_prog_, resolve_prog_})
        glDeleteProgram(p);
    GLuint vaos[] = {world_vao_, ui_vao_, empty_vao_};
    glDeleteVertexArrays(3, vaos);
    GLuint bufs[] = {world_vbo_, world_ibo_, ui_vbo_, ui_ibo_};
    glDeleteBuffers(4, bufs);
    auto drop = [](Texture& t) {
        glDeleteTextures(1, &t.tex);
        if (t.fbo != 0) glDeleteFramebuffers(1, &t.fbo);
    };
    drop(window_target_);
    for (auto& [id, t] : images_) drop(t);
    for (auto& t : glyph_pages_) drop(t);
    glDeleteTextures(1, &white_);
    for (auto& [k, i] : intermediates_) release(i);
    for (auto& [k, b] : blooms_) release(b);
}

std::string GlBackend::init() {
    if (epoxy_gl_version() < 33)
        return "OpenGL 3.3 is not available (version " + std::to_string(epoxy_gl_version()) + ")";
    std::string err;
    struct P {
        GLuint* out;
        const char* vs;
        const char* fs;
    };
    const P programs[] = {{&world_prog_, detail::shaders::kWorldVs, detail::shaders::kWorldFs},
                          {&ui_prog_, detail::shaders::kUiVs, detail::shaders::kUiFs},
                          {&copy_prog_, detail::shaders::kFullscreenVs, detail::shaders::kCopyFs},
                          {&down_prog_, detail::shaders::kFullscreenVs, detail::shaders::kBloomDownFs},
                          {&up_prog_, detail::shaders::kFullscreenVs, detail::shaders::kBloomUpFs},
                          {&tonemap_prog_, detail::shaders::kFullscreenVs, detail::shaders::kTonemapFs},
                          {&resolve_prog_, detail::shaders::kFullscreenVs, detail::shaders::kResolveFs}};
    for (const auto& p : programs) {
        *p.out = link(p.vs, p.fs, err);
        if (*p.out == 0) return err;
    }
    glGenVertexArrays(1, &empty_vao_);

    glGenVertexArrays(1, &world_vao_);
    glGenBuffers(1, &world_vbo_);
    glGenBuffers(1, &world_ibo_);
    glBindVertexArray(world_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, world_vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, world_ibo_);
    const auto ws = static_cast<GLsizei>(sizeof(WorldVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, ws, reinterpret_cast<void*>(offsetof(WorldVertex, mode)));

    glGenVertexArrays(1, &ui_vao_);
    glGenBuffers(1, &ui_vbo_);
    glGenBuffers(1, &ui_ibo_);
    glBindVertexArray(ui_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ui_ibo_);
    const auto us = static_cast<GLsizei>(sizeof(UiVertex));
    struct A {
        GLint n;
        std::size_t off;
    };
    const A attrs[] = {{2, offsetof(UiVertex, position)},    {2, offsetof(UiVertex, uv)},
                       {4, offsetof(UiVertex, color)},       {1, offsetof(UiVertex, mode)},
                       {2, offsetof(UiVertex, local)},       {2, offsetof(UiVertex, half_size)},
                       {4, offsetof(UiVertex, radii)},       {4, offsetof(UiVertex, borders)},
                       {4, offsetof(UiVertex, border_left)}, {4, offsetof(UiVertex, border_right)},
                       {4, offsetof(UiVertex, border_top)},  {4, offsetof(UiVertex, border_bottom)},
                       {4, offsetof(UiVertex, clip)}};
    for (GLuint i = 0; i < std::size(attrs); ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, attrs[i].n, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(attrs[i].off));
    }
    glBindVertexArray(0);

    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint max_samples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    max_samples_ = static_cast<std::uint32_t>(std::max(max_samples, 1));
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    max_texture_size_ = static_cast<std::uint32_t>(std::max(max_size, 1));
    takes_blocks_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc") &&
                    (epoxy_has_gl_extension("GL_EXT_texture_sRGB") ||
                     epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc_srgb"));
    return {};
}

// Binds the texture and sets its filtering from the image's sampler.
void apply_sampler(Texture& t, ImageSampler sampler) {
    const GLint filter = sampler == ImageSampler::Nearest ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    t.sampler = sampler;
}

void make_target_texture(Texture& t, std::uint32_t w, std::uint32_t h) {
    if (t.tex == 0) glGenTextures(1, &t.tex);
    if (t.fbo == 0) glGenFramebuffers(1, &t.fbo);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    t.width = w;
    t.height = h;
    t.target = true;
    t.sampler = ImageSampler::Linear;
}

void GlBackend::ensure_window_target(std::uint32_t w, std::uint32_t h) {
    if (window_target_.tex != 0 && window_target_.width == w && window_target_.height == h) return;
    make_target_texture(window_target_, w, h);
}

void GlBackend::sync_image(std::uint64_t id, const Image& img) {
    Texture& t = images_[id];
    t.last_used_frame = frame_number_;
    if (t.failed && t.revision == img.revision()) return;
    if (t.tex != 0 && t.revision == img.revision()) {
        // The sampler is a plain field: a change of it alone moves no revision.
        if (t.sampler != img.sampler) apply_sampler(t, img.sampler);
        return;
    }
    t.revision = img.revision();
    t.failed = img.width() > max_texture_size_ || img.height() > max_texture_size_;
    if (t.failed) {
        log::error("Image {}x{} is larger than the GPU's texture limit of {} pixels; it is not drawn", img.width(),
                   img.height(), max_texture_size_);
        glDeleteTextures(1, &t.tex);
        if (t.fbo != 0) glDeleteFramebuffers(1, &t.fbo);
        t.tex = t.fbo = 0;
        t.width = t.height = 0;
        return;
    }
    if (img.is_render_target()) {
        // Targets keep their GPU content; only a new size reallocates them.
        if (t.tex == 0 || t.width != img.width() || t.height != img.height() || !t.target)
            make_target_texture(t, img.width(), img.height());
        apply_sampler(t, img.sampler);
        return;
    }
    if (!img.has_pixels()) return;  // released while its texture went: nothing to upload
    upload_image(t, img);
}

void GlBackend::sync_textures(const RenderFrame& frame) {
    ++frame_number_;
    for (const FrameImage& fi : frame.images) {
        if (fi.image != nullptr && !fi.image->empty()) sync_image(fi.id, *fi.image);
    }
    // Free textures of images not drawn with for a while.
    for (auto it = images_.begin(); it != images_.end();) {
        if (!it->second.kept && frame_number_ - it->second.last_used_frame > kTextureIdleFrames) {
            glDeleteTextures(1, &it->second.tex);
            if (it->second.fbo != 0) glDeleteFramebuffers(1, &it->second.fbo);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    if (frame.atlas != nullptr) {
        const auto& pages = frame.atlas->pages();
        // Textures of pages the atlas no longer has (it started over) are freed.
        while (glyph_pages_.size() > pages.size()) {
            glDeleteTextures(1, &glyph_pages_.back().tex);
            glyph_pages_.pop_back();
        }
        if (glyph_pages_.size() < pages.size()) glyph_pages_.resize(pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            Texture& t = glyph_pages_[i];
            if (t.tex != 0 && t.revision == pages[i].revision) continue;
            const bool fresh = t.tex == 0;
            if (fresh) glGenTextures(1, &t.tex);
            glBindTexture(GL_TEXTURE_2D, t.tex);
            const auto s = static_cast<GLsizei>(pages[i].size);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, s, s, 0, GL_RED, GL_UNSIGNED_BYTE, pages[i].coverage.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            t.revision = pages[i].revision;
        }
    }
}

// Blocks go up as they are. RGBA8 is premultiplied in linear space and stored sRGB-encoded, a
// band of rows at a time so that the staging buffer stays small; bands that are wholly opaque go
// up straight from the image.
void GlBackend::upload_image(Texture& t, const Image& img) {
    constexpr std::size_t kBandBytes = std::size_t{1} << 20;
    if (t.tex == 0) glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    const auto w = static_cast<GLsizei>(img.width()), h = static_cast<GLsizei>(img.height());
    const auto& src = img.pixels();
    if (img.format() != PixelFormat::Rgba8) {
        const GLenum format = img.format() == PixelFormat::Bc1 ? GL_COMPRESSED_SRGB_S3TC_DXT1_EXT
                                                               : GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT;
        if (takes_blocks_) {
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, static_cast<GLsizei>(src.size()), src.data());
        } else {
            log::error("Image {}x{} is block-compressed, which the GPU does not take; it is not drawn", w, h);
            glDeleteTextures(1, &t.tex);
            t = Texture{.revision = t.revision, .failed = true, .last_used_frame = t.last_used_frame};
            return;
        }
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        const std::size_t row = std::size_t{img.width()} * 4;
        const std::size_t band_rows = std::max<std::size_t>(1, kBandBytes / row);
        for (std::size_t y0 = 0; y0 < img.height(); y0 += band_rows) {
            const std::size_t rows = std::min<std::size_t>(band_rows, img.height() - y0);
            const std::uint8_t* band = src.data() + y0 * row;
            const std::size_t bytes = rows * row;
            bool opaque = true;
            for (std::size_t i = 3; i < bytes && opaque; i += 4) opaque = band[i] == 255;
            if (!opaque) {
                upload_.resize(bytes);
                detail::premultiply_srgb(band, upload_.data(), rows * img.width());
                band = upload_.data();
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(y0), w, static_cast<GLsizei>(rows), GL_RGBA,
                            GL_UNSIGNED_BYTE, band);
        }
    }
    apply_sampler(t, img.sampler);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.width = img.width();
    t.height = img.height();
    t.target = false;
    t.kept = false;
}

bool GlBackend::keep_texture(std::uint64_t id, const Image& image) {
    if (image.empty() || image.is_render_target()) return false;
    surface_.make_current();
    sync_image(id, image);
    Texture& t = images_[id];
    if (t.tex == 0 || t.failed || t.target || t.revision != image.revision()) return false;
    t.kept = true;
    return true;
}

void GlBackend::release_texture(std::uint64_t id) {
    auto it = images_.find(id);
    if (it == images_.end()) return;
    surface_.make_current();
    glDeleteTextures(1, &it->second.tex);
    if (it->second.fbo != 0) glDeleteFramebuffers(1, &it->second.fbo);
    images_.erase(it);
}

GLuint GlBackend::texture_for(const TextureKey& key) {
    switch (key.kind) {
        case TextureKind::White:
            return white_;
        case TextureKind::Image: {
            auto it = images_.find(key.id);
            if (it != images_.end() && it->second.failed) return 0;  // skipped by the caller
            return it != images_.end() && it->second.tex != 0 ? it->second.tex : white_;
        }
        case TextureKind::GlyphPage:
            return key.id < glyph_pages_.size() && glyph_pages_[key.id].tex != 0 ? glyph_pages_[key.id].tex : white_;
    }
    return white_;
}

Intermediate& GlBackend::intermediate(std::uint32_t w, std::uint32_t h, bool hdr, std::uint32_t samples) {
    auto [it, fresh] = intermediates_.try_emplace({w, h, hdr, samples});
    Intermediate& i = it->second;
    i.used = true;
    if (!fresh) return i;
    const GLenum format = hdr ? GL_RGBA16F : GL_SRGB8_ALPHA8;
    i.samples = samples;
    if (hdr || samples == 1) {
        glGenTextures(1, &i.tex);
        glBindTexture(GL_TEXTURE_2D, i.tex);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0,
                     GL_RGBA, hdr ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &i.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, i.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, i.tex, 0);
    }
    if (samples > 1) {
        glGenTextures(1, &i.ms_tex);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, i.ms_tex);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(samples), format,
                                static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_TRUE);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glGenFramebuffers(1, &i.ms_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, i.ms_fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, i.ms_tex, 0);
    }
    return i;
}

BloomChain& GlBackend::bloom_chain(std::uint32_t w, std::uint32_t h, const Bloom& b) {
    const float longest = static_cast<float>(std::max(w, h));
    const float f = std::min(1.0f, static_cast<float>(std::max<std::uint32_t>(b.max_mip_dimension, 2)) / longest);
    const auto w0 = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(w * f * b.scale.x)));
    const auto h0 = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(h * f * b.scale.y)));
    auto [it, fresh] = blooms_.try_emplace({w0, h0, 0});
    BloomChain& c = it->second;
    c.used = true;
    if (!fresh) return c;
    std::uint32_t cw = w0, ch = h0;
    while (c.tex.size() < 8) {
        GLuint t = 0, fb = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, static_cast<GLsizei>(cw), static_cast<GLsizei>(ch), 0, GL_RGBA,
                     GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
        c.tex.push_back(t);
        c.fbo.push_back(fb);
        c.size.emplace_back(cw, ch);
        if (cw <= 2 || ch <= 2) break;
        cw = std::max<std::uint32_t>(1, cw / 2);
        ch = std::max<std::uint32_t>(1, ch / 2);
    }
    return c;
}

void GlBackend::resolve(const Intermediate& im, GLint x, GLint y) {
    glUseProgram(resolve_prog_);
    glUniform1i(uniform(resolve_prog_, "u_flip"), 0);
    glUniform1i(uniform(resolve_prog_, "u_ms"), 0);
    glUniform1i(uniform(resolve_prog_, "u_samples"), static_cast<GLint>(im.samples));
    glUniform2i(uniform(resolve_prog_, "u_origin"), x, y);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, im.ms_tex);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}

void GlBackend::fullscreen(GLuint program, GLuint tex, bool flip) {
    glUseProgram(program);
    glUniform1i(uniform(program, "u_flip"), flip ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindVertexArray(empty_vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Weight of one bloom mip (0 = the largest): intensity plus a low-frequency boost toward the
// small mips, cut above the high-pass frequency.
float bloom_weight(const Bloom& b, std::size_t mip, std::size_t count) {
    const float t = count > 1 ? static_cast<float>(mip) / static_cast<float>(count - 1) : 0.0f;
    const float curvature = std::min(b.low_frequency_boost_curvature, 0.999f);
    const float boost = (1.0f - std::pow(1.0f - t, 1.0f / (1.0f - curvature))) * b.low_frequency_boost;
    const float hp = b.high_pass_frequency > 0.0f
                         ? 1.0f - std::clamp((t - b.high_pass_frequency) / b.high_pass_frequency, 0.0f, 1.0f)
                         : 1.0f;
    return (b.intensity + boost) * hp;
}

void GlBackend::run_bloom(GLuint scene, std::uint32_t w, std::uint32_t h, const Bloom& b, GLuint& out_tex,
                          float& weight0) {
    BloomChain& c = bloom_chain(w, h, b);
    glDisable(GL_BLEND);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glUseProgram(down_prog_);
    const float knee = b.prefilter_threshold * b.prefilter_threshold_softness;
    glUniform4f(uniform(down_prog_, "u_threshold"), b.prefilter_threshold, knee, 2.0f * knee,
                0.25f / std::max(knee, 1e-5f));
    GLuint src = scene;
    std::uint32_t sw = w, sh = h;
    for (std::size_t i = 0; i < c.tex.size(); ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, c.fbo[i]);
        glViewport(0, 0, static_cast<GLsizei>(c.size[i].first), static_cast<GLsizei>(c.size[i].second));
        glUseProgram(down_prog_);
        glUniform1i(uniform(down_prog_, "u_prefilter"), i == 0 ? 1 : 0);
        glUniform2f(uniform(down_prog_, "u_texel"), 1.0f / static_cast<float>(sw), 1.0f / static_cast<float>(sh));
        fullscreen(down_prog_, src, false);
        src = c.tex[i];
        sw = c.size[i].first;
        sh = c.size[i].second;
    }
    const bool energy = b.composite_mode == BloomCompositeMode::EnergyConserving;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    for (std::size_t i = c.tex.size() - 1; i > 0; --i) {
        const float wgt = bloom_weight(b, i, c.tex.size());
        glBlendColor(wgt, wgt, wgt, wgt);
        if (energy)
            glBlendFunc(GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR);
        else
            glBlendFunc(GL_CONSTANT_COLOR, GL_ONE);
        glBindFramebuffer(GL_FRAMEBUFFER, c.fbo[i - 1]);
        glViewport(0, 0, static_cast<GLsizei>(c.size[i - 1].first), static_cast<GLsizei>(c.size[i - 1].second));
        glUseProgram(up_prog_);
        glUniform2f(uniform(up_prog_, "u_texel"), 1.0f / static_cast<float>(c.size[i].first),
                    1.0f / static_cast<float>(c.size[i].second));
        fullscreen(up_prog_, c.tex[i], false);
    }
    glDisable(GL_BLEND);
    out_tex = c.tex[0];
    weight0 = bloom_weight(b, 0, c.tex.size());
}

void GlBackend::draw_geometry(const FramePass& pass, std::uint32_t vw, std::uint32_t vh, bool world, bool ui) {
    // Offscreen targets store the top row first: mirror clip-space y.
    Mat4 flip;
    flip.m[1][1] = -1.0f;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    if (world && !pass.indices.empty()) {
        const Mat4 vp = flip * pass.view_projection;
        glUseProgram(world_prog_);
        glUniformMatrix4fv(uniform(world_prog_, "u_view_proj"), 1, GL_FALSE, &vp.m[0][0]);
        glUniform1i(uniform(world_prog_, "u_tex"), 0);
        glBindVertexArray(world_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, world_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.vertices.size() * sizeof(WorldVertex)),
                     pass.vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.indices.size() * sizeof(std::uint32_t)),
                     pass.indices.data(), GL_STREAM_DRAW);
        for (const DrawBatch& b : pass.batches) {
            const GLuint tex = texture_for(b.texture);
            if (tex == 0) continue;
            glBindTexture(GL_TEXTURE_2D, tex);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::uintptr_t{b.first_index} * sizeof(std::uint32_t)));
        }
    }
    if (ui && !pass.ui_indices.empty()) {
        const Mat4 proj =
            flip * Mat4::orthographic(0.0f, static_cast<float>(vw), static_cast<float>(vh), 0.0f, -1.0f, 1.0f);
        glUseProgram(ui_prog_);
        glUniformMatrix4fv(uniform(ui_prog_, "u_proj"), 1, GL_FALSE, &proj.m[0][0]);
        glUniform1i(uniform(ui_prog_, "u_tex"), 0);
        glBindVertexArray(ui_vao_);
        glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.ui_vertices.size() * sizeof(UiVertex)),
                     pass.ui_vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pass.ui_indices.size() * sizeof(std::uint32_t)),
                     pass.ui_indices.data(), GL_STREAM_DRAW);
        for (const DrawBatch& b : pass.ui_batches) {
            const GLuint tex = texture_for(b.texture);
            if (tex == 0) continue;
            glBindTexture(GL_TEXTURE_2D, tex);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(std::uintptr_t{b.first_index} * sizeof(std::uint32_t)));
        }
    }
    glBindVertexArray(0);
}

void GlBackend::draw_pass(const FramePass& pass) {
    GLuint target_fbo = 0;
    std::uint32_t tw = 0, th = 0;
    if (pass.target.window) {
        target_fbo = window_target_.fbo;
        tw = window_target_.width;
        th = window_target_.height;
    } else {
        auto it = images_.find(pass.target.image_id);
        if (it == images_.end() || it->second.fbo == 0) return;
        target_fbo = it->second.fbo;
        tw = it->second.width;
        th = it->second.height;
    }
    // Clamp the viewport to the target.
    if (pass.x >= tw || pass.y >= th) return;
    const std::uint32_t vw = std::min(pass.width, tw - pass.x), vh = std::min(pass.height, th - pass.y);
    if (vw == 0 || vh == 0) return;
    const auto gx = static_cast<GLint>(pass.x), gy = static_cast<GLint>(pass.y);
    const auto gw = static_cast<GLsizei>(vw), gh = static_cast<GLsizei>(vh);

    const std::uint32_t samples = std::clamp<std::uint32_t>(pass.msaa_samples, 1, max_samples_);
    if (!pass.hdr && samples == 1) {
        glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glViewport(gx, gy, gw, gh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(gx, gy, gw, gh);
        if (pass.clear) {
            const auto c = pass.clear->premultiplied();
            glClearColor(c[0], c[1], c[2], c[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        draw_geometry(pass, vw, vh, true, true);
        glDisable(GL_SCISSOR_TEST);
        return;
    }

    Intermediate& im = intermediate(vw, vh, pass.hdr, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, im.ms_fbo != 0 ? im.ms_fbo : im.fbo);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, gw, gh);
    const auto c = pass.clear ? pass.clear->premultiplied() : std::array<float, 4>{0, 0, 0, 0};
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // UI items of an HDR camera are drawn after tone mapping, straight onto the target.
    draw_geometry(pass, vw, vh, true, !pass.hdr);
    // Composites over the target: replace when the camera clears, else premultiplied "over".
    auto bind_target = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, target_fbo);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glViewport(gx, gy, gw, gh);
        if (pass.clear) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendEquation(GL_FUNC_ADD);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
    };
    if (!pass.hdr) {
        // LDR and multisampled: the samples' mean goes straight onto the target.
        bind_target();
        resolve(im, gx, gy);
        glDisable(GL_BLEND);
        return;
    }
    if (im.ms_fbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, im.fbo);
        glViewport(0, 0, gw, gh);
        glDisable(GL_BLEND);
        resolve(im, 0, 0);
    }

    GLuint bloom_tex = 0;
    float bloom_w = 0.0f;
    if (pass.bloom) run_bloom(im.tex, vw, vh, *pass.bloom, bloom_tex, bloom_w);

    bind_target();
    glUseProgram(tonemap_prog_);
    glUniform1i(uniform(tonemap_prog_, "u_scene"), 0);
    glUniform1i(uniform(tonemap_prog_, "u_bloom"), 1);
    glUniform1i(uniform(tonemap_prog_, "u_has_bloom"), bloom_tex != 0 ? 1 : 0);
    glUniform1i(uniform(tonemap_prog_, "u_energy_conserving"),
                pass.bloom && pass.bloom->composite_mode == BloomCompositeMode::EnergyConserving ? 1 : 0);
    glUniform1f(uniform(tonemap_prog_, "u_bloom_weight"), bloom_w);
    glUniform1i(uniform(tonemap_prog_, "u_operator"), static_cast<int>(pass.tonemapping));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloom_tex != 0 ? bloom_tex : white_);
    glActiveTexture(GL_TEXTURE0);
    fullscreen(tonemap_prog_, im.tex, false);
    if (!pass.ui_indices.empty()) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(gx, gy, gw, gh);
        draw_geometry(pass, vw, vh, false, true);
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_BLEND);
}

void GlBackend::render(const RenderFrame& frame) {
    surface_.make_current();
    frame_ = &frame;
    sync_textures(frame);
    std::uint32_t dw = frame.window_width, dh = frame.window_height;
    if (frame.has_window) {
        surface_.drawable_size(dw, dh);
        if (dw == 0 || dh == 0) return;  // minimised
        ensure_window_target(dw, dh);
        glBindFramebuffer(GL_FRAMEBUFFER, window_target_.fbo);
        glEnable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_SCISSOR_TEST);
        const auto c = frame.window_clear.premultiplied();
        glClearColor(c[0], c[1], c[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    for (auto& [k, i] : intermediates_) i.used = false;
    for (auto& [k, b] : blooms_) b.used = false;
    for (const FramePass& pass : frame.passes) {
        if (pass.target.window && !frame.has_window) continue;
        draw_pass(pass);
    }
    // Buffers of viewport sizes no pass used this frame (after a resize) are freed.
    for (auto it = intermediates_.begin(); it != intermediates_.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        release(it->second);
        it = intermediates_.erase(it);
    }
    for (auto it = blooms_.begin(); it != blooms_.end();) {
        if (it->second.used) {
            ++it;
            continue;
        }
        release(it->second);
        it = blooms_.erase(it);
    }
    if (frame.has_window) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_FRAMEBUFFER_SRGB);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, static_cast<GLsizei>(dw), static_cast<GLsizei>(dh));
        glUseProgram(copy_prog_);
        glUniform1i(uniform(copy_prog_, "u_encode"), 1);
        fullscreen(copy_prog_, window_target_.tex, true);
        surface_.swap_buffers();
    }
    frame_ = nullptr;
}

std::optional<std::vector<std::uint8_t>> GlBackend::read_window_pixels(std::uint32_t& w, std::uint32_t& h) {
    if (window_target_.tex == 0) return std::nullopt;
    surface_.make_current();
    w = window_target_.width;
    h = window_target_.height;
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, window_target_.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // the window is opaque
    return px;
}

}  // namespace

std::variant<std::unique_ptr<RenderBackend>, std::string> make_gl_backend(std::shared_ptr<Surface> surface) {
    surface->make_current();
    auto backend = std::make_unique<GlBackend>(std::move(surface));
    std::string err = backend->init();
    if (!err.empty()) return err;
    return std::unique_ptr<RenderBackend>(std::move(backend));
}

}  // namespace engine
