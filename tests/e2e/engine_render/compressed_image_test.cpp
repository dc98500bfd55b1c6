// Pictures loaded for a GPU that keeps S3TC textures come as blocks and draw as their RGBA8
// originals do (premultiplied, translucent edges included); without such a GPU they stay RGBA8.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/asset_plugin.hpp"
#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;

constexpr std::uint32_t kW = 64, kH = 32;

// 8 x 8, one block per quadrant: opaque red, half-transparent blue, clear, opaque white.
Image quadrants() {
    std::vector<std::uint8_t> px(8 * 8 * 4);
    const std::array<std::array<std::uint8_t, 4>, 4> colours{
        {{255, 0, 0, 255}, {0, 0, 255, 128}, {0, 0, 0, 0}, {255, 255, 255, 255}}};
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 8; ++x) {
            const auto& c = colours[(y / 4) * 2 + x / 4];
            std::copy(c.begin(), c.end(), px.begin() + (y * 8 + x) * 4);
        }
    }
    Image img = Image::from_rgba8(8, 8, std::move(px));
    img.sampler = ImageSampler::Nearest;
    return img;
}

struct Scene {
    App app;
    std::filesystem::path folder;
    Handle<Image> early;  // requested before the window and the renderer, when asked for

    explicit Scene(bool window, bool request_early = false) {
        folder = std::filesystem::temp_directory_path() / ("kelva-blocks-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto png = encode_png(quadrants());
        std::ofstream(folder / "quadrants.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        AssetSettings settings;
        settings.file_path = folder;
        app.add_plugin(AssetPlugin(settings));
        if (request_early) {
            register_image_and_font_loaders(app, ImageLoading::ByRenderer);
            early = app.world().resource_mut<AssetServer>().bypass_change_detection().load<Image>(app.world(),
                                                                                                  "quadrants.png");
        }
        if (window) {
            ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowPlugin wp;
            wp.backend = sdl_window_backend();
            wp.primary_window.resolution.physical_width = kW;
            wp.primary_window.resolution.physical_height = kH;
            app.add_plugin(std::move(wp));
        }
        app.add_plugin(RenderPlugin{});
    }
    ~Scene() { std::filesystem::remove_all(folder); }

    // Loads the quadrants picture through the asset server; null when it does not arrive.
    const Image* load(Handle<Image>& handle) {
        handle =
            app.world().resource_mut<AssetServer>().bypass_change_detection().load<Image>(app.world(), "quadrants.png");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (app.world().resource<AssetServer>().load_state(handle) != LoadState::Loaded &&
               std::chrono::steady_clock::now() < until) {
            app.update_secs(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return app.world().resource<Assets<Image>>().get(handle);
    }
};

TEST(CompressedImages, LoadedPicturesComeAsBlocksAndDrawAsTheirOriginals) {
    Scene s(true);
    const auto& backend = *s.app.world().resource<RenderState>().backend;
    ASSERT_TRUE(backend.draws()) << "no GL backend";
    if (!backend.takes_compressed_images()) GTEST_SKIP() << "this GPU does not take S3TC textures";
    Handle<Image> loaded;
    const Image* image = s.load(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format(), PixelFormat::Bc3);
    EXPECT_EQ(image->width(), 8u);

    // The original on the left, the loaded blocks on the right, over grey.
    World& w = s.app.world();
    Image original = quadrants();
    const auto kept = w.resource_mut<Assets<Image>>()->add(std::move(original));
    Camera cam;
    cam.clear_color = ClearColorConfig::custom(Color::srgb_u8(60, 60, 60));
    w.spawn(cam, Transform{});
    for (auto [handle, x] : {std::pair{kept, -16.0f}, std::pair{loaded, 16.0f}}) {
        Sprite sprite = Sprite::from_image(handle);
        sprite.custom_size = Vec2{32, 32};
        w.spawn(sprite, Transform::from_xyz(x, 0, 0));
    }
    s.app.update_secs(1.0 / 60.0);
    s.app.update_secs(1.0 / 60.0);
    const auto shot = capture_window(w);
    ASSERT_TRUE(shot.has_value());
    for (std::uint32_t y : {8u, 24u}) {
        for (std::uint32_t x : {8u, 24u}) {
            const auto want = shot->pixel(x, y), got = shot->pixel(x + 32, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 4) << "quadrant at " << x << "," << y;
        }
    }
    EXPECT_EQ(shot->pixel(8 + 32, 8)[0], 255);                            // opaque red stays opaque red
    EXPECT_EQ(shot->pixel(8 + 32, 24)[0], 60);                            // the clear quadrant shows the grey
    EXPECT_FALSE(w.resource<Assets<Image>>().get(loaded)->has_pixels());  // given up once uploaded
}

TEST(CompressedImages, WithoutAGpuPicturesStayRgba8) {
    for (bool early : {false, true}) {
        Scene s(false, early);
        ASSERT_FALSE(s.app.world().resource<RenderState>().backend->takes_compressed_images());
        Handle<Image> loaded;
        const Image* image = s.load(loaded);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format(), PixelFormat::Rgba8) << "requested early: " << early;
        EXPECT_EQ(image->pixel(4, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 128}));
    }
}

TEST(CompressedImages, PicturesRequestedBeforeTheRendererIsMadeWaitForItsChoice) {
    Scene s(true, true);
    const auto& backend = *s.app.world().resource<RenderState>().backend;
    ASSERT_TRUE(backend.draws()) << "no GL backend";
    if (!backend.takes_compressed_images()) GTEST_SKIP() << "this GPU does not take S3TC textures";
    Handle<Image> loaded;
    const Image* image = s.load(loaded);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(loaded.id(), s.early.id());
    EXPECT_EQ(image->format(), PixelFormat::Bc3);
}

TEST(CompressedImages, TheFirstChoiceStandsAndAnUnmadeOneEndsInRgba8) {
    const ImageLoadingChoice choice;
    EXPECT_FALSE(choice.decided());
    EXPECT_EQ(choice.wait(std::chrono::milliseconds(1)), ImageLoading::Rgba8);  // nobody chose: a warning
    const ImageLoadingChoice other;
    other.decide(ImageLoading::ByRenderer);  // no choice
    EXPECT_FALSE(other.decided());
    other.decide(ImageLoading::Compressed);
    other.decide(ImageLoading::Rgba8);
    EXPECT_EQ(other.wait(), ImageLoading::Compressed);
}

}  // namespace
