// A small demo scene drawn through the whole stack on an offscreen SDL window; pixels are read
// back and checked at known points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;

// Sets the window size and the centre used by px(). The minimap picture is placed from these
// values too, while most other sample points are fixed numbers chosen for this size.
constexpr std::uint32_t kW = 320, kH = 240;

std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// World (x, y) of the zoom camera -> window pixel.
std::pair<std::uint32_t, std::uint32_t> px(float x, float y) {
    return {static_cast<std::uint32_t>(kW / 2.0f + x), static_cast<std::uint32_t>(kH / 2.0f - y)};
}

Mesh ring(float r0, float r1, std::array<float, 4> inner, std::array<float, 4> outer) {
    Mesh m;
    const int n = 48;
    for (int i = 0; i <= n; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / n;
        m.positions.push_back({r0 * std::sin(a), r0 * std::cos(a), 0});
        m.positions.push_back({r1 * std::sin(a), r1 * std::cos(a), 0});
        m.colors.push_back(inner);
        m.colors.push_back(outer);
    }
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(n); ++k) {
        const std::uint32_t b = 2 * k;
        m.indices.insert(m.indices.end(), {b, b + 3, b + 1, b, b + 2, b + 3});
    }
    return m;
}

class DemoScene : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowPlugin wp;
        wp.backend = sdl_window_backend();
        wp.primary_window.resolution.physical_width = kW;
        wp.primary_window.resolution.physical_height = kH;
        wp.primary_window.title = "demo";
        app_.add_plugin(std::move(wp));
        app_.add_plugin(RenderPlugin{});
        ASSERT_TRUE(app_.world().resource<RenderState>().backend->draws()) << "no GL backend";
    }

    std::array<int, 4> pixel_at(const Image& img, std::pair<std::uint32_t, std::uint32_t> p) {
        EXPECT_LT(p.first, img.width());
        EXPECT_LT(p.second, img.height());
        if (p.first >= img.width() || p.second >= img.height()) return {-1, -1, -1, -1};
        const auto c = img.pixel(p.first, p.second);
        return {c[0], c[1], c[2], c[3]};
    }
    App app_;
};

void expect_rgb(std::array<int, 4> got, std::array<int, 3> want, int tol, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " channel " << i;
}

TEST_F(DemoScene, DrawsEveryKindOfDrawableAcrossFourCameras) {
    World& w = app_.world();
    w.insert_resource(ClearColor{Color::srgb_u8(0, 0, 40)});
    auto& images = w.resource_mut<Assets<Image>>().bypass_change_detection();
    auto& layouts = w.resource_mut<Assets<TextureAtlasLayout>>().bypass_change_detection();
    auto& meshes = w.resource_mut<Assets<Mesh>>().bypass_change_detection();
    auto& materials = w.resource_mut<Assets<ColorMaterial>>().bypass_change_detection();
    auto& fonts = w.resource_mut<Assets<Font>>().bypass_change_detection();

    // Cameras: the zoom view (0), the minimap into an image (1), the overlay (2), HDR HUD (3).
    Camera zoom;
    zoom.msaa_samples = 4;
    w.spawn(zoom, Transform{}, RenderLayers::layer(0));
    auto minimap_image = images.add(Image::render_target(64, 64));
    Camera minimap;
    minimap.order = 1;
    minimap.target = RenderTarget::to_image(minimap_image);
    minimap.clear_color = ClearColorConfig::custom(Color::srgb_u8(255, 0, 255));
    minimap.msaa_samples = 4;
    w.spawn(minimap, Transform{}, RenderLayers::layer(1));
    Camera overlay;
    overlay.order = 2;
    overlay.clear_color = ClearColorConfig::none();
    w.spawn(overlay, Transform{}, RenderLayers::layer(2));
    Camera hud;
    hud.order = 3;
    hud.hdr = true;
    hud.msaa_samples = 4;
    hud.clear_color = ClearColorConfig::none();
    const Entity hud_e = w.spawn(hud, Transform{}, RenderLayers::layer(3));
    w.insert(hud_e, Bloom{.intensity = 0.6f,
                          .low_frequency_boost = 0.0f,
                          .low_frequency_boost_curvature = 0.0f,
                          .high_pass_frequency = 0.25f,
                          .prefilter_threshold = 1.0f,
                          .prefilter_threshold_softness = 0.2f,
                          .composite_mode = BloomCompositeMode::Additive,
                          .max_mip_dimension = 256});

    // Atlas sprite: cell 0 white, cell 1 blue; cell 0 tinted red.
    Image sheet = Image::blank(16, 8, Color::white());
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 8; x < 16; ++x) {
            auto& p = sheet.pixels_mut();
            const std::size_t i = (y * 16 + x) * 4;
            p[i] = 0;
            p[i + 1] = 0;
            p[i + 2] = 255;
        }
    auto sheet_h = images.add(std::move(sheet));
    auto layout = layouts.add(TextureAtlasLayout::from_grid(8, 8, 2, 1));
    Sprite red = Sprite::from_atlas_image(sheet_h, TextureAtlas{layout, 0});
    red.color = Color::srgb_u8(255, 0, 0);
    red.custom_size = Vec2{40, 40};
    w.spawn(red, Transform::from_xyz(-100, 50, 0));
    Sprite blue = Sprite::from_atlas_image(sheet_h, TextureAtlas{layout, 1});
    blue.custom_size = Vec2{20, 20};
    w.spawn(blue, Transform::from_xyz(-40, 50, 0));

    // Vertex-coloured ring: green inside, yellow outside.
    auto white = materials.add(ColorMaterial{});
    w.spawn(Mesh2d{meshes.add(ring(20, 30, {0, 1, 0, 1}, {1, 1, 0, 1}))}, MeshMaterial2d{white},
            Transform::from_xyz(60, 50, 0));

    // World text.
    auto font = fonts.add(std::move(std::get<Font>(Font::from_bytes(read_file(KELVA_TEST_FONT)))));
    Text2d text;
    text.text = "HH";
    text.font = font;
    text.font_size = 40;
    w.spawn(text, Transform::from_xyz(-100, -40, 0));

    // Minimap content (layer 1) and its picture in the top-right corner (layer 2).
    Sprite cyan = Sprite::from_image(sheet_h);
    cyan.color = Color::srgb_u8(0, 255, 255);
    cyan.custom_size = Vec2{32, 32};
    cyan.texture_atlas = TextureAtlas{layout, 0};
    w.spawn(cyan, Transform{}, RenderLayers::layer(1));
    Sprite picture = Sprite::from_image(minimap_image);
    picture.custom_size = Vec2{64, 64};
    w.spawn(picture, Transform::from_xyz(kW / 2.0f - 32, kH / 2.0f - 32, -800), RenderLayers::layer(2));

    // HDR ring for bloom (layer 3).
    const float hot = 6.0f;
    w.spawn(Mesh2d{meshes.add(ring(10, 14, {hot, hot * 0.3f, 0, 1}, {hot, hot * 0.3f, 0, 1}))}, MeshMaterial2d{white},
            Transform::from_xyz(100, -60, 0), RenderLayers::layer(3));

    // The gizmo line lasts one frame: draw it each frame.
    app_.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            Gizmos<>(cx.resource_mut<GizmoStore>().get())
                .line_2d({-150, -100}, {150, -100}, Color::srgb_u8(255, 255, 0));
        },
        "draw_line");

    for (int i = 0; i < 3; ++i) app_.update_secs(1.0 / 60.0);
    auto shot = capture_window(w);
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width(), kW);
    save_screenshot(w, "demo_scene.png");
    const Image& img = *shot;

    expect_rgb(pixel_at(img, px(0, 100)), {0, 0, 40}, 2, "clear colour");
    expect_rgb(pixel_at(img, px(-100, 50)), {255, 0, 0}, 3, "tinted atlas cell 0");
    expect_rgb(pixel_at(img, px(-40, 50)), {0, 0, 255}, 3, "atlas cell 1");
    // Per-vertex colours: green at the inner edge turning yellow toward the outer edge.
    const auto inner = pixel_at(img, px(60 + 21, 50)), outer = pixel_at(img, px(60 + 29, 50));
    EXPECT_GT(inner[1], 240);
    EXPECT_LT(inner[0], 130) << "mostly green inside";
    EXPECT_GT(outer[0], 220) << "yellow outside";
    EXPECT_GT(outer[0], inner[0] + 80);
    expect_rgb(pixel_at(img, px(60, 50)), {0, 0, 40}, 2, "ring hole");
    expect_rgb(pixel_at(img, px(0, -100)), {255, 255, 0}, 20, "gizmo line");
    // Text: some pixel in the glyph box is bright, the space right of it is not.
    int brightest = 0;
    for (int y = -55; y < -25; ++y)
        for (int x = -130; x < -70; ++x) brightest = std::max(brightest, pixel_at(img, px(x, y))[0]);
    EXPECT_GT(brightest, 200) << "world text";
    expect_rgb(pixel_at(img, px(-30, -40)), {0, 0, 40}, 2, "beside the text");
    // Minimap picture: magenta clear colour at its corner, cyan sprite in its centre.
    expect_rgb(pixel_at(img, {kW - 62, 2}), {255, 0, 255}, 3, "minimap corner");
    expect_rgb(pixel_at(img, {kW - 32, 32}), {0, 255, 255}, 3, "minimap content");
    // Bloom: the hot ring is near white/orange and glows beyond its outer edge.
    const auto core = pixel_at(img, px(100 + 12, -60));
    EXPECT_GT(core[0], 220) << "hot ring";
    const auto glow = pixel_at(img, px(100 + 18, -60));
    EXPECT_GT(glow[0], 40 + 15) << "glow 4 px outside the ring";
    expect_rgb(pixel_at(img, px(100 - 60, -60)), {0, 0, 40}, 4, "far from the ring");
}

TEST_F(DemoScene, ResizedWindowAndImageTargetKeepDrawing) {
    World& w = app_.world();
    Camera cam;
    cam.clear_color = ClearColorConfig::custom(Color::srgb_u8(10, 200, 10));
    w.spawn(cam, Transform{});
    app_.update_secs(1.0 / 60.0);
    inject_resize(w, 200, 100);
    for (int i = 0; i < 2; ++i) app_.update_secs(1.0 / 60.0);
    auto shot = capture_window(w);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width(), 200u);
    EXPECT_EQ(shot->height(), 100u);
    expect_rgb(pixel_at(*shot, {199, 99}), {10, 200, 10}, 2, "after resize");
}

TEST_F(DemoScene, UiItemsDrawOverTheWorldWithMeasuredText) {
    World& w = app_.world();
    Camera cam;
    cam.clear_color = ClearColorConfig::custom(Color::black());
    w.spawn(cam, Transform{});
    auto font =
        w.resource_mut<Assets<Font>>()->add(std::move(std::get<Font>(Font::from_bytes(read_file(KELVA_TEST_FONT)))));
    const Font& f = *w.resource<Assets<Font>>().get(font);
    const TextStyle style{.size = 32};
    const TextLayout layout = layout_text(f, "HI", style);
    UiDrawList list;
    list.items.push_back(
        {UiRoundedRect{.rect = {10, 10, 100, 60},
                       .background = Color::srgb_u8(0, 0, 200),
                       .border_widths = {3, 3, 3, 3},
                       .border_colors = {Color::white(), Color::white(), Color::white(), Color::white()},
                       .corner_radii = {10, 10, 10, 10}},
         std::nullopt, Entity::null()});
    list.items.push_back({UiGlyphRun{.origin = {20, 20},
                                     .font = font,
                                     .font_size = 32,
                                     .color = Color::srgb_u8(255, 255, 0),
                                     .glyphs = layout.glyphs},
                          std::nullopt, Entity::null()});
    w.insert_resource(std::move(list));
    for (int i = 0; i < 2; ++i) app_.update_secs(1.0 / 60.0);
    auto shot = capture_window(w);
    ASSERT_TRUE(shot.has_value());
    save_screenshot(w, "demo_ui.png");
    expect_rgb(pixel_at(*shot, {100, 60}), {0, 0, 200}, 3, "rect background");
    expect_rgb(pixel_at(*shot, {11, 40}), {255, 255, 255}, 3, "left border");
    expect_rgb(pixel_at(*shot, {11, 11}), {0, 0, 0}, 3, "rounded corner");
    // The yellow glyphs lie inside the measured box and nowhere right of it.
    int inside = 0, outside = 0;
    for (std::uint32_t y = 20; y < 20 + static_cast<std::uint32_t>(layout.size.y); ++y)
        for (std::uint32_t x = 14; x < 106; ++x) {
            const auto p = pixel_at(*shot, {x, y});
            const bool yellow = p[0] > 200 && p[1] > 200 && p[2] < 80;
            if (x < 20 + layout.size.x + 1)
                inside += yellow;
            else
                outside += yellow;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(DemoScene, RunnerDrivesFramesUntilAnExitIsRequested) {
    std::vector<Duration> deltas;
    app_.add_system(
        Phase::Update,
        [&](SystemContext& cx) {
            deltas.push_back(cx.resource<Time<Real>>().delta());
            if (++cx.local<int>() == 3) cx.exit(AppExit::error(7));
        },
        "stop_after_three");
    EXPECT_EQ(app_.run().code, 7);
    EXPECT_EQ(app_.frame_count(), 3u);
    // The first frame has no predecessor (a frame rate from it would be absurd); later ones take time.
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_EQ(deltas[0], Duration::zero());
    EXPECT_GT(deltas[1], Duration::zero());
}

}  // namespace
