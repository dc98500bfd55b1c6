// Images that do not keep their pixels give them up once the GL backend holds their texture, and
// still draw afterwards, also after long unused; images that keep them, and every image under the
// null backend, keep them.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;

constexpr std::uint32_t kW = 64, kH = 32;

struct Scene {
    App app;
    Handle<Image> dropped, kept;
    Entity left = Entity::null();

    explicit Scene(bool window) {
        if (window) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowPlugin wp;
            wp.backend = sdl_window_backend();
            wp.primary_window.resolution.physical_width = kW;
            wp.primary_window.resolution.physical_height = kH;
            app.add_plugin(std::move(wp));
        }
        app.add_plugin(RenderPlugin{});
        World& w = app.world();
        Image red = Image::blank(4, 4, Color::srgb_u8(255, 0, 0));
        red.keep_pixels = false;
        dropped = w.resource_mut<Assets<Image>>()->add(std::move(red));
        kept = w.resource_mut<Assets<Image>>()->add(Image::blank(4, 4, Color::srgb_u8(0, 0, 255)));
        Camera cam;
        cam.clear_color = ClearColorConfig::custom(Color::black());
        w.spawn(cam, Transform{});
        Sprite a = Sprite::from_image(dropped);
        a.custom_size = Vec2{32, 32};
        left = w.spawn(a, Transform::from_xyz(-16, 0, 0));
        Sprite b = Sprite::from_image(kept);
        b.custom_size = Vec2{32, 32};
        w.spawn(b, Transform::from_xyz(16, 0, 0));
    }
    const Image& image(const Handle<Image>& h) { return *app.world().resource<Assets<Image>>().get(h); }
    std::array<std::uint8_t, 4> shown_at(std::uint32_t x, std::uint32_t y) {
        auto shot = capture_window(app.world());
        EXPECT_TRUE(shot.has_value());
        return shot ? shot->pixel(x, y) : std::array<std::uint8_t, 4>{};
    }
};

TEST(ImageRelease, DrawnImagesGiveUpTheirPixelsAndStillDraw) {
    Scene s(true);
    ASSERT_TRUE(s.app.world().resource<RenderState>().backend->draws()) << "no GL backend";
    s.app.update_secs(1.0 / 60.0);
    EXPECT_FALSE(s.image(s.dropped).has_pixels());
    EXPECT_EQ(s.image(s.dropped).width(), 4u);
    EXPECT_TRUE(s.image(s.kept).has_pixels());
    EXPECT_EQ(s.shown_at(16, 16)[0], 255);
    EXPECT_EQ(s.shown_at(48, 16)[2], 255);

    // Unused for longer than idle textures live: the texture, its only copy, stays.
    s.app.world().insert(s.left, Visibility::Hidden);
    for (int i = 0; i < 610; ++i) s.app.update_secs(1.0 / 60.0);
    EXPECT_EQ(s.shown_at(16, 16)[0], 0);
    s.app.world().insert(s.left, Visibility::Inherited);
    s.app.update_secs(1.0 / 60.0);
    EXPECT_EQ(s.shown_at(16, 16), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // Gone from the store: its texture is freed.
    EXPECT_TRUE(s.app.world().resource<RenderState>().released_images.contains(s.dropped.id()));
    const auto id = s.dropped.id();
    s.app.world().despawn(s.left);
    s.dropped = {};
    s.app.update_secs(1.0 / 60.0);
    s.app.update_secs(1.0 / 60.0);
    EXPECT_FALSE(s.app.world().resource<RenderState>().released_images.contains(id));
}

TEST(ImageRelease, TheNullBackendReleasesNothing) {
    Scene s(false);
    ASSERT_FALSE(s.app.world().resource<RenderState>().backend->draws());
    for (int i = 0; i < 3; ++i) s.app.update_secs(1.0 / 60.0);
    EXPECT_TRUE(s.image(s.dropped).has_pixels());
    EXPECT_EQ(s.image(s.dropped).pixel(0, 0)[0], 255);
}

}  // namespace
