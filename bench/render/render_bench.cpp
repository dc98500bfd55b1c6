// Frame time of a scene with 2,000 sprites, 500 meshes and 200 text labels at 1280x720:
// CPU time per frame on the null backend, full frame time on the GL backend (Mesa), and the same
// scene drawn by a minimal hand-written GL loop as the reference.
// Run: SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=8 build/release/bench/render/bench_render

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/sdl_window.hpp"
#include "engine/window/window.hpp"
#include "reference_gl.hpp"

namespace {

using namespace engine;

struct Spin {
    float phase = 0;
};

Mesh ring_mesh(std::uint32_t segments) {
    Mesh m;
    for (std::uint32_t k = 0; k <= segments; ++k) {
        const float a = 6.2831855f * static_cast<float>(k) / static_cast<float>(segments);
        for (float r : {10.0f, 14.0f}) {
            m.positions.push_back({r * std::sin(a), r * std::cos(a), 0});
            m.colors.push_back({0.5f, 1, 0.2f, 1});
        }
    }
    for (std::uint32_t k = 0; k < segments; ++k) {
        const std::uint32_t b = 2 * k;
        m.indices.insert(m.indices.end(), {b, b + 3, b + 1, b, b + 2, b + 3});
    }
    return m;
}

void build_scene(App& app) {
    World& w = app.world();
    auto& images = w.resource_mut<Assets<Image>>().bypass_change_detection();
    auto& layouts = w.resource_mut<Assets<TextureAtlasLayout>>().bypass_change_detection();
    auto sheet = images.add(Image::blank(256, 256, Color::srgb_u8(200, 200, 200)));
    auto layout = layouts.add(TextureAtlasLayout::from_grid(64, 64, 4, 4));
    auto mesh = w.resource_mut<Assets<Mesh>>().bypass_change_detection().add(ring_mesh(32));
    auto mat = w.resource_mut<Assets<ColorMaterial>>().bypass_change_detection().add(ColorMaterial{});
    std::ifstream in(KELVA_TEST_FONT, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto font = w.resource_mut<Assets<Font>>().bypass_change_detection().add(
        std::move(std::get<Font>(Font::from_bytes(std::move(bytes)))));
    w.spawn(Camera{}, Transform{});
    for (std::uint32_t i = 0; i < 2000; ++i) {
        Sprite s = Sprite::from_atlas_image(sheet, TextureAtlas{layout, i % 16});
        s.custom_size = Vec2{32, 32};
        w.spawn(s,
                Transform::from_xyz(std::fmod(i * 37.0f, 1280.0f) - 640.0f, std::fmod(i * 53.0f, 720.0f) - 360.0f, 0),
                Spin{i * 0.01f});
    }
    for (std::uint32_t m = 0; m < 500; ++m)
        w.spawn(Mesh2d{mesh}, MeshMaterial2d{mat},
                Transform::from_xyz(std::fmod(m * 71.0f, 1280.0f) - 640.0f, std::fmod(m * 29.0f, 720.0f) - 360.0f, 1));
    for (std::uint32_t l = 0; l < 200; ++l) {
        Text2d t;
        t.text = "Label " + std::to_string(1000 + l);
        t.font = font;
        t.font_size = 12;
        w.spawn(t,
                Transform::from_xyz(std::fmod(l * 97.0f, 1200.0f) - 600.0f, std::fmod(l * 41.0f, 700.0f) - 350.0f, 2));
    }
    // Every sprite turns each frame, as the reference's do.
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            const float t = cx.world().resource<Time<>>().elapsed_secs();
            for (auto [tr, spin] : cx.query<Mut<Transform>, const Spin>())
                tr->rotation = Quat::from_rotation_z(t + spin.phase);
        },
        "spin");
}

std::unique_ptr<App> make_app(std::shared_ptr<WindowBackend> backend) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto app = std::make_unique<App>();
    WindowPlugin wp;
    wp.backend = backend;
    wp.primary_window.resolution.physical_width = 1280;
    wp.primary_window.resolution.physical_height = 720;
    app->add_plugin(std::move(wp));
    app->add_plugin(RenderPlugin{});
    build_scene(*app);
    return app;
}

void BM_FrameNullBackend(benchmark::State& state) {
    auto app = make_app(headless_window_backend());
    app->update_secs(1.0 / 60.0);
    for (auto _ : state) app->update_secs(1.0 / 60.0);
    const auto& f = app->world().resource<RenderState>().last_frame;
    state.counters["vertices"] = static_cast<double>(f.passes.empty() ? 0 : f.passes[0].vertices.size());
}
BENCHMARK(BM_FrameNullBackend)->Unit(benchmark::kMillisecond);

void BM_FrameGl(benchmark::State& state) {
    auto app = make_app(sdl_window_backend());
    if (!app->world().resource<RenderState>().backend->draws()) {
        state.SkipWithError("no GL backend");
        return;
    }
    app->update_secs(1.0 / 60.0);
    glFinish();
    for (auto _ : state) {
        app->update_secs(1.0 / 60.0);
        glFinish();
    }
    const auto& f = app->world().resource<RenderState>().last_frame;
    state.counters["batches"] = static_cast<double>(f.passes.empty() ? 0 : f.passes[0].batches.size());
}
BENCHMARK(BM_FrameGl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameReferenceGl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto opened =
        SdlWindow::open({.title = "reference", .width = 1280, .height = 720, .resizable = false, .visible = true});
    if (!std::holds_alternative<std::unique_ptr<SdlWindow>>(opened)) {
        state.SkipWithError("no window");
        return;
    }
    auto window = std::move(std::get<std::unique_ptr<SdlWindow>>(opened));
    bench_render::ReferenceGl ref;
    if (!ref.init(1280, 720)) {
        state.SkipWithError("no GL");
        return;
    }
    bench_render::ReferenceScene scene;
    float t = 0;
    for (auto _ : state) {
        ref.frame(scene, t += 1.0f / 60.0f);
        window->swap_buffers();
        glFinish();
    }
}
BENCHMARK(BM_FrameReferenceGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
