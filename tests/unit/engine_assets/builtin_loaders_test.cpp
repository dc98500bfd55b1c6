#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "asset_test_support.hpp"
#include "engine/assets/loading_state.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/log.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"

namespace {

using asset_test::step_until;
using engine::App;
using engine::Assets;
using engine::AssetServer;
using engine::LoadState;

const char* const kRoboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Light.ttf";

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class BuiltinLoadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto image = engine::Image::from_rgba8(3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200));
        auto png = engine::encode_png(image);
        folder_.write("textures/good.png", std::string(png.begin(), png.end()));
        folder_.write("textures/corrupt.png", std::string(png.begin(), png.begin() + 20) + "not the rest of a png");
        folder_.write("fonts/Roboto-Light.ttf", file_bytes(kRoboto));
        folder_.write("fonts/corrupt.ttf", "not a font at all");
        folder_.write("audio/tone.mp3", file_bytes(KELVA_AUDIO_FIXTURES "/tone.mp3"));
        folder_.write("audio/corrupt.mp3", std::string(4096, '\x55'));
        // The loaders come from the modules owning the types, registered before and after the server.
        engine::register_image_and_font_loaders(app_);
        app_.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = folder_.path(), .default_reader = {}, .loader_threads = 4}));
        engine::register_mp3_loader(app_);
    }
    template <class T>
    engine::Handle<T> load(const std::string& path) {
        return app_.world().resource_mut<AssetServer>().bypass_change_detection().load<T>(app_.world(), path);
    }
    template <class T>
    LoadState state(const engine::Handle<T>& h) {
        return app_.world().resource<AssetServer>().load_state(h);
    }

    test_support::TempDir folder_;
    App app_;
};

TEST_F(BuiltinLoadersTest, PngTtfAndMp3LoadIntoTheirStores) {
    auto image = load<engine::Image>("textures/good.png");
    auto font = load<engine::Font>("fonts/Roboto-Light.ttf");
    auto sound = load<engine::AudioSource>("audio/tone.mp3");
    ASSERT_TRUE(step_until(app_, [&] {
        return state(image) == LoadState::Loaded && state(font) == LoadState::Loaded &&
               state(sound) == LoadState::Loaded;
    }));
    const auto* img = app_.world().resource<Assets<engine::Image>>().get(image);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width(), 3u);
    EXPECT_EQ(img->height(), 2u);
    EXPECT_EQ(img->pixel(2, 1)[0], 200);
    EXPECT_EQ(app_.world().resource<Assets<engine::Font>>().get(font)->family_name(), "Roboto");
    EXPECT_EQ(app_.world().resource<Assets<engine::AudioSource>>().get(sound)->sample_rate(), 44100);
}

TEST_F(BuiltinLoadersTest, UndecodableFilesFailAndHoldTheLoadingState) {
    enum class S { Loading, Done };
    app_.init_state(S::Loading);
    engine::log::Capture capture;
    engine::add_loading_state(
        app_, engine::LoadingState(S::Loading)
                  .continue_to_state(S::Done)
                  .load_collection<int>(
                      [&](engine::World&) {
                          return std::vector<engine::UntypedHandle>{
                              load<engine::Image>("textures/good.png"), load<engine::Image>("textures/corrupt.png"),
                              load<engine::Font>("fonts/corrupt.ttf"), load<engine::AudioSource>("audio/corrupt.mp3")};
                      },
                      [](engine::World&) { return 0; }));
    for (const char* path : {"textures/corrupt.png", "fonts/corrupt.ttf", "audio/corrupt.mp3"}) {
        const std::string prefix = std::string("Failed to load asset \"") + path + "\": ";
        ASSERT_TRUE(step_until(app_, [&] { return capture.contains_fragment(prefix); })) << path;
    }
    for (int i = 0; i < 20; ++i) app_.update_secs(1.0 / 60.0);
    EXPECT_EQ(app_.world().resource<engine::State<S>>().current, S::Loading);
    EXPECT_FALSE(app_.world().has_resource<int>());
    EXPECT_EQ(state(load<engine::Image>("textures/good.png")), LoadState::Loaded);
    EXPECT_EQ(state(load<engine::Image>("textures/corrupt.png")), LoadState::Failed);
}

}  // namespace
