#include "engine/render/gl_backend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/render/image.hpp"
#include "engine/window/sdl_window.hpp"

namespace {

using engine::Color;

// Draws hand-built frames through the GL backend on an offscreen window.
class GlBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        auto w =
            engine::SdlWindow::open({.title = "test", .width = 64, .height = 32, .resizable = false, .visible = false});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<engine::SdlWindow>>(w)) << std::get<std::string>(w);
        window_ = std::move(std::get<std::unique_ptr<engine::SdlWindow>>(w));
        auto b = engine::make_gl_backend(window_);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<engine::RenderBackend>>(b)) << std::get<std::string>(b);
        backend_ = std::move(std::get<std::unique_ptr<engine::RenderBackend>>(b));
    }
    std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) {
        std::uint32_t w = 0, h = 0;
        auto px = backend_->read_window_pixels(w, h);
        EXPECT_TRUE(px.has_value());
        const std::size_t i = (std::size_t{y} * w + x) * 4;
        return {(*px)[i], (*px)[i + 1], (*px)[i + 2], (*px)[i + 3]};
    }
    static engine::FramePass window_pass() {
        engine::FramePass p;
        p.target = {true, 0, 64, 32};
        p.width = 64;
        p.height = 32;
        // World: x 0..64 right, y 0..32 up.
        p.view_projection = engine::Mat4::orthographic(0, 64, 0, 32, -100, 100);
        return p;
    }
    static void quad(engine::FramePass& p, float x0, float y0, float x1, float y1, Color c,
                     engine::TextureKey tex = {}) {
        const auto pc = c.premultiplied();
        const auto base = static_cast<std::uint32_t>(p.vertices.size());
        p.vertices.push_back({{x0, y0, 0}, {0, 1}, pc, 0});
        p.vertices.push_back({{x1, y0, 0}, {1, 1}, pc, 0});
        p.vertices.push_back({{x1, y1, 0}, {1, 0}, pc, 0});
        p.vertices.push_back({{x0, y1, 0}, {0, 0}, pc, 0});
        const auto first = static_cast<std::uint32_t>(p.indices.size());
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.indices.push_back(base + i);
        p.batches.push_back({tex, first, 6});
    }
    std::shared_ptr<engine::SdlWindow> window_;
    std::unique_ptr<engine::RenderBackend> backend_;
};

void expect_near(std::array<std::uint8_t, 4> got, std::array<std::uint8_t, 4> want, int tol = 3) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

TEST_F(GlBackendTest, ClearsDrawsQuadsAndBlendsPremultiplied) {
    engine::RenderFrame f;
    f.has_window = true;
    f.window_clear = Color::srgb_u8(0, 0, 255);
    auto p = window_pass();
    quad(p, 0, 0, 32, 32, Color::srgb_u8(255, 0, 0));
    quad(p, 16, 0, 48, 32, Color::srgb_u8(255, 255, 255, 128));  // half-transparent white
    f.passes.push_back(std::move(p));
    backend_->render(f);
    expect_near(pixel(8, 16), {255, 0, 0, 255});
    expect_near(pixel(60, 16), {0, 0, 255, 255});
    // White at 50 % over red, blended in linear space: (1 + 1) / 2 linear -> 255; g = 0.5 linear -> 188.
    expect_near(pixel(24, 16), {255, 188, 188, 255});
}

TEST_F(GlBackendTest, WorldYIsUpAndReadbackIsTopRowFirst) {
    engine::RenderFrame f;
    f.has_window = true;
    f.window_clear = Color::black();
    auto p = window_pass();
    quad(p, 0, 16, 64, 32, Color::srgb_u8(0, 255, 0));  // upper half in world
    f.passes.push_back(std::move(p));
    backend_->render(f);
    expect_near(pixel(10, 2), {0, 255, 0, 255});
    expect_near(pixel(10, 30), {0, 0, 0, 255});
}

TEST_F(GlBackendTest, ImageTargetRendersThenSamplesUpright) {
    auto target = engine::Image::render_target(8, 8);
    engine::RenderFrame f;
    f.has_window = true;
    f.images.push_back({7, &target});
    engine::FramePass into;
    into.target = {false, 7, 8, 8};
    into.width = into.height = 8;
    into.clear = Color::black();
    into.msaa_samples = 4;
    into.view_projection = engine::Mat4::orthographic(0, 8, 0, 8, -1, 1);
    quad(into, 0, 4, 8, 8, Color::srgb_u8(255, 255, 0));  // top half yellow
    f.passes.push_back(std::move(into));
    auto show = window_pass();
    show.clear = Color::srgb_u8(0, 0, 255);
    quad(show, 0, 0, 32, 32, Color::white(), {engine::TextureKind::Image, 7});
    f.passes.push_back(std::move(show));
    backend_->render(f);
    expect_near(pixel(16, 4), {255, 255, 0, 255});
    expect_near(pixel(16, 28), {0, 0, 0, 255});
    expect_near(pixel(48, 16), {0, 0, 255, 255});
}

TEST_F(GlBackendTest, MultisampledPassesAverageTheirSamplesAndCompositeInTheirViewport) {
    engine::RenderFrame f;
    f.has_window = true;
    f.window_clear = Color::srgb_u8(0, 0, 255);
    // Left half, cleared black: a white quad whose right edge halves pixel column 10.
    auto left = window_pass();
    left.width = 32;
    left.clear = Color::black();
    left.msaa_samples = 4;
    left.view_projection = engine::Mat4::orthographic(0, 32, 0, 32, -100, 100);
    quad(left, 0, 0, 10.5f, 32, Color::white());
    f.passes.push_back(std::move(left));
    // Right half, not cleared: a red quad over its left half; the rest keeps what is below.
    auto right = window_pass();
    right.x = 32;
    right.width = 32;
    right.msaa_samples = 4;
    right.view_projection = engine::Mat4::orthographic(0, 32, 0, 32, -100, 100);
    quad(right, 0, 0, 16, 32, Color::srgb_u8(255, 0, 0));
    f.passes.push_back(std::move(right));
    for (int frame = 0; frame < 2; ++frame) {  // the second frame reuses the buffers of the first
        SCOPED_TRACE(frame);
        backend_->render(f);
        expect_near(pixel(9, 16), {255, 255, 255, 255});
        // Two of the four samples covered, averaged in linear light: 0.5 -> 188.
        expect_near(pixel(10, 16), {188, 188, 188, 255}, 6);
        expect_near(pixel(11, 16), {0, 0, 0, 255});
        expect_near(pixel(40, 16), {255, 0, 0, 255});
        expect_near(pixel(56, 16), {0, 0, 255, 255});
    }
}

TEST_F(GlBackendTest, ReplacedImageValueAndChangedSamplerReachTheTexture) {
    // A 2x1 image stretched over the window's left half: red | blue.
    auto img = engine::Image::from_rgba8(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    auto draw = [&] {
        engine::RenderFrame f;
        f.has_window = true;
        f.images.push_back({3, &img});
        auto p = window_pass();
        p.clear = Color::black();
        quad(p, 0, 0, 32, 32, Color::white(), {engine::TextureKind::Image, 3});
        f.passes.push_back(std::move(p));
        backend_->render(f);
    };
    draw();
    expect_near(pixel(2, 16), {255, 0, 0, 255});
    // Linear filtering blends the two texels between their centres.
    EXPECT_GT(pixel(15, 16)[2], 40);
    EXPECT_GT(pixel(15, 16)[0], 40);
    img.sampler = engine::ImageSampler::Nearest;
    draw();
    expect_near(pixel(15, 16), {255, 0, 0, 255});
    expect_near(pixel(17, 16), {0, 0, 255, 255});
    // The same object given a new value of the same size (a store replacing a handle's value).
    img = engine::Image::from_rgba8(2, 1, {0, 255, 0, 255, 0, 255, 0, 255});
    img.sampler = engine::ImageSampler::Nearest;
    draw();
    expect_near(pixel(2, 16), {0, 255, 0, 255});
    expect_near(pixel(30, 16), {0, 255, 0, 255});
}

TEST_F(GlBackendTest, ImageBeyondTheTextureLimitIsReportedAndDrawsNothing) {
    engine::log::Capture log;
    // Wider than any GL implementation's texture limit.
    auto huge = engine::Image::blank(65536, 1, Color::srgb_u8(255, 0, 0));
    auto small = engine::Image::blank(1, 1, Color::srgb_u8(0, 255, 0));
    engine::RenderFrame f;
    f.has_window = true;
    f.images = {{1, &huge}, {2, &small}};
    auto p = window_pass();
    p.clear = Color::srgb_u8(0, 0, 255);
    quad(p, 0, 0, 32, 32, Color::white(), {engine::TextureKind::Image, 1});
    quad(p, 32, 0, 64, 32, Color::white(), {engine::TextureKind::Image, 2});
    f.passes.push_back(std::move(p));
    backend_->render(f);
    backend_->render(f);
    expect_near(pixel(16, 16), {0, 0, 255, 255});  // not a black quad
    expect_near(pixel(48, 16), {0, 255, 0, 255});  // the rest of the frame still draws
    // Reported once, not every frame.
    const auto records = log.records();
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const engine::log::Record& r) {
                                return r.level == engine::log::Level::Error &&
                                       r.text.starts_with("Image 65536x1 is larger than the GPU's texture limit");
                            }),
              1);
}

TEST_F(GlBackendTest, UiRoundedRectWithBorderAndClip) {
    engine::RenderFrame f;
    f.has_window = true;
    f.window_clear = Color::black();
    auto p = window_pass();
    auto rect = [&](float x, float y, float w, float h, std::array<float, 4> clip) {
        engine::UiVertex v{};
        v.color = Color::srgb_u8(255, 0, 0).premultiplied();
        v.mode = static_cast<float>(engine::DrawMode::RoundedRect);
        v.half_size = {w / 2, h / 2};
        v.radii = {6, 0, 0, 0};
        v.borders = {2, 2, 2, 2};
        v.border_left = v.border_right = v.border_top = v.border_bottom = Color::srgb_u8(0, 255, 0).premultiplied();
        v.clip = clip;
        const auto base = static_cast<std::uint32_t>(p.ui_vertices.size());
        for (auto [cx, cy] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}) {
            v.position = {x + cx * w, y + cy * h};
            v.local = {(cx - 0.5f) * w, (cy - 0.5f) * h};
            p.ui_vertices.push_back(v);
        }
        const auto first = static_cast<std::uint32_t>(p.ui_indices.size());
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) p.ui_indices.push_back(base + i);
        p.ui_batches.push_back({{}, first, 6});
    };
    rect(0, 0, 32, 32, {0, 0, 1e9f, 1e9f});
    rect(32, 0, 32, 32, {32, 0, 48, 32});  // right half clipped away
    f.passes.push_back(std::move(p));
    backend_->render(f);
    expect_near(pixel(16, 16), {255, 0, 0, 255});  // inside
    expect_near(pixel(16, 0), {0, 255, 0, 255});   // top border
    expect_near(pixel(0, 0), {0, 0, 0, 255});      // rounded-off corner
    expect_near(pixel(31, 31), {0, 255, 0, 255});  // square corner keeps its border
    expect_near(pixel(40, 16), {255, 0, 0, 255});
    expect_near(pixel(56, 16), {0, 0, 0, 255});  // clipped
}

TEST_F(GlBackendTest, HdrBloomGlowsAroundBrightShapeOverTransparent) {
    engine::RenderFrame f;
    f.has_window = true;
    f.window_clear = Color::black();
    auto p = window_pass();
    p.hdr = true;
    p.msaa_samples = 4;
    p.tonemapping = engine::Tonemapping::TonyMcMapface;
    p.bloom = engine::Bloom{.intensity = 0.6f,
                            .low_frequency_boost = 0,
                            .low_frequency_boost_curvature = 0,
                            .high_pass_frequency = 0.25f,
                            .prefilter_threshold = 1.0f,
                            .prefilter_threshold_softness = 0.2f,
                            .composite_mode = engine::BloomCompositeMode::Additive,
                            .max_mip_dimension = 256};
    quad(p, 28, 12, 36, 20, Color::linear(8.0f, 2.5f, 0.3f));
    // A UI item of the HDR camera is drawn after tone mapping: white stays white.
    engine::UiVertex v{};
    v.color = Color::white().premultiplied();
    v.mode = static_cast<float>(engine::DrawMode::RoundedRect);
    v.half_size = {2, 2};
    v.clip = {0, 0, 1e9f, 1e9f};
    for (auto [cx, cy] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}}) {
        v.position = {60 + cx * 4, 28 + cy * 4};
        v.local = {(cx - 0.5f) * 4, (cy - 0.5f) * 4};
        p.ui_vertices.push_back(v);
    }
    p.ui_indices = {0, 1, 2, 0, 2, 3};
    p.ui_batches.push_back({{}, 0, 6});
    f.passes.push_back(std::move(p));
    backend_->render(f);
    const auto centre = pixel(32, 16);
    EXPECT_GT(centre[0], 200);
    const auto near_glow = pixel(39, 16);  // 3 px outside the quad
    const auto far_away = pixel(2, 2);
    EXPECT_GT(near_glow[0], 20) << "glow beside the bright quad";
    EXPECT_LT(far_away[0], 5);
    expect_near(pixel(62, 30), {255, 255, 255, 255});
}

}  // namespace
