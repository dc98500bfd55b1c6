#include "engine/render/image.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Image, BlankFillsWithSrgbBytes) {
    const auto img = engine::Image::blank(3, 2, engine::Color::srgb_u8(10, 20, 30, 40));
    ASSERT_EQ(img.pixels().size(), 3u * 2u * 4u);
    EXPECT_EQ(img.pixel(2, 1), (std::array<std::uint8_t, 4>{10, 20, 30, 40}));
    EXPECT_FALSE(img.is_render_target());
}

#ifndef NDEBUG
// Debug builds stop on a read outside the picture instead of returning a neighbouring row.
TEST(ImageDeathTest, PixelOutsideThePictureAsserts) {
    const auto img = engine::Image::blank(4, 2, engine::Color::white());
    EXPECT_EQ(img.pixel(3, 1)[0], 255);
    EXPECT_DEATH((void)img.pixel(4, 0), "x < width_");
    EXPECT_DEATH((void)img.pixel(0, 2), "y < height_");
}
#endif

TEST(Image, ResizeBlanksContentAndBumpsRevision) {
    auto img = engine::Image::render_target(4, 4);
    EXPECT_TRUE(img.is_render_target());
    img.pixels_mut()[0] = 255;
    const auto rev = img.revision();
    img.resize(8, 2);
    EXPECT_GT(img.revision(), rev);
    EXPECT_EQ(img.width(), 8u);
    EXPECT_EQ(img.height(), 2u);
    EXPECT_EQ(img.pixels().size(), 8u * 2u * 4u);
    EXPECT_EQ(img.pixel(0, 0)[0], 0);
    EXPECT_TRUE(img.is_render_target());
}

TEST(Image, ReplacingTheValueMovesTheRevisionPastBoth) {
    // A store replaces an entry's value by assignment; a renderer that keys its texture on the
    // revision must see a new one even when old and new value carry the same revision.
    struct Case {
        const char* how;
        bool move;
        std::uint64_t old_bumps, new_bumps;
    };
    const Case cases[] = {{"copy, equal revisions", false, 0, 0},
                          {"move, equal revisions", true, 0, 0},
                          {"copy, newer old value", false, 3, 0},
                          {"move, newer new value", true, 0, 5}};
    for (const auto& c : cases) {
        auto old_value = engine::Image::blank(2, 2, engine::Color::srgb_u8(255, 0, 0));
        auto new_value = engine::Image::blank(2, 2, engine::Color::srgb_u8(0, 0, 255));
        for (std::uint64_t i = 0; i < c.old_bumps; ++i) old_value.pixels_mut();
        for (std::uint64_t i = 0; i < c.new_bumps; ++i) new_value.pixels_mut();
        const auto before = std::max(old_value.revision(), new_value.revision());
        if (c.move)
            old_value = std::move(new_value);
        else
            old_value = new_value;
        EXPECT_GT(old_value.revision(), before) << c.how;
        EXPECT_EQ(old_value.pixel(1, 1), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << c.how;
    }
}

TEST(Image, FromRgba8RejectsWrongSize) {
    EXPECT_TRUE(engine::Image::from_rgba8(2, 2, std::vector<std::uint8_t>(15)).empty());
    EXPECT_FALSE(engine::Image::from_rgba8(2, 2, std::vector<std::uint8_t>(16)).empty());
}

TEST(Image, PngRoundTripKeepsPixelsAndRowOrder) {
    auto img = engine::Image::blank(2, 3);
    auto& px = img.pixels_mut();
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
    const auto png = engine::encode_png(img);
    ASSERT_FALSE(png.empty());
    auto decoded = engine::decode_image(png);
    ASSERT_TRUE(std::holds_alternative<engine::Image>(decoded));
    const auto& out = std::get<engine::Image>(decoded);
    EXPECT_EQ(out.width(), 2u);
    EXPECT_EQ(out.height(), 3u);
    EXPECT_EQ(out.pixels(), img.pixels());
}

TEST(Image, ReleasedPixelsKeepSizeAndRevisionAndComeBackBlankWhenWritten) {
    auto img = engine::Image::blank(3, 2, engine::Color::white());
    img.keep_pixels = false;
    const auto rev = img.revision();
    img.release_pixels();
    EXPECT_FALSE(img.has_pixels());
    EXPECT_TRUE(img.pixels().empty());
    EXPECT_EQ(img.width(), 3u);
    EXPECT_EQ(img.height(), 2u);
    EXPECT_FALSE(img.empty());
    EXPECT_EQ(img.revision(), rev);

    engine::Image copy;
    copy = img;
    EXPECT_FALSE(copy.keep_pixels);
    EXPECT_FALSE(copy.has_pixels());

    img.pixels_mut()[0] = 7;
    EXPECT_TRUE(img.has_pixels());
    EXPECT_GT(img.revision(), rev);
    EXPECT_EQ(img.pixel(0, 0), (std::array<std::uint8_t, 4>{7, 0, 0, 0}));
    EXPECT_EQ(img.pixel(2, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

TEST(Image, DecodeFailuresCarryAReason) {
    const std::vector<std::uint8_t> garbage{0x89, 'P', 'N', 'G', 1, 2, 3};
    for (const auto& bytes : {std::vector<std::uint8_t>{}, garbage}) {
        auto r = engine::decode_image(bytes);
        ASSERT_TRUE(std::holds_alternative<engine::ImageError>(r));
        EXPECT_FALSE(std::get<engine::ImageError>(r).reason.empty());
    }
}

}  // namespace
