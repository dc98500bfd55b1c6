#include "engine/audio/audio_device.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_dir.hpp"
#include "support/wait.hpp"
#include "test_decoder.hpp"

namespace {

using engine::audio::NullAudioDevice;
using engine::audio::StreamSettings;
using engine::audio::testing::constant;

TEST(NullAudioDevice, AdvanceMixesTheFramesOfTheGameTimeStep) {
    NullAudioDevice dev(48000);
    auto c = dev.mixer().play(constant(0.5f, 49000), StreamSettings{.volume = 0.5f});
    std::size_t total = 0;
    for (int i = 0; i < 60; ++i) {
        dev.advance(1.0f / 60.0f);
        total += dev.last_block().size() / 2;
        ASSERT_FLOAT_EQ(dev.last_block()[0], 0.25f);
    }
    EXPECT_NEAR(static_cast<double>(total), 48000.0, 1.0);
    EXPECT_FALSE(c->finished);
    dev.advance(0.02f);  // 960 of the last 1000 frames
    EXPECT_FALSE(c->finished);
    dev.advance(0.01f);
    EXPECT_TRUE(c->finished);
    dev.advance(0.0f);
    dev.advance(-1.0f);
    EXPECT_EQ(dev.mixer().stream_count(), 0u);
}

// The SDL disk driver writes the device's mixed output to a file.
TEST(SdlAudioDevice, DiskDriverWritesTheMixedStreams) {
    const test_support::TempDir dir;
    const auto path = dir.path() / "disk_audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        std::string error;
        auto dev = engine::audio::open_sdl_audio_device(&error);
        ASSERT_NE(dev, nullptr) << error;
        auto a = dev->mixer().play(constant(0.25f, 1u << 20), StreamSettings{.looping = true, .volume = 1.0f});
        auto b = dev->mixer().play(constant(0.5f, 1u << 20), StreamSettings{.looping = true, .volume = 0.5f});
        test_support::wait_until([&] { return std::filesystem::file_size(path) >= 128 * 1024; });
    }
    // Blocks mixed before the streams were added are silent, a block mixed between the two additions
    // holds the first stream alone; after both, every sample is the sum.
    std::ifstream in(path, std::ios::binary);
    std::vector<float> samples(std::filesystem::file_size(path) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    auto first = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f && v != 0.25f; });
    ASSERT_GE(samples.end() - first, 4096);
    for (auto it = first; it != first + 4096; ++it) ASSERT_FLOAT_EQ(*it, 0.5f);
}

}  // namespace
