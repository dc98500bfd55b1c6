// Block compression of decoded pictures: the format chosen, the sizes, the blocks' colours (BC1
// colour blocks decoded here), premultiplication, padding at the edges and the bands of big pictures.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "engine/render/image.hpp"

namespace {

using engine::Image;
using engine::PixelFormat;
using Rgb = std::array<int, 3>;

// The 4 x 4 colours (row by row) of the BC1 colour block at `block`.
std::array<Rgb, 16> decode_colour_block(const std::uint8_t* block) {
    auto expand = [](unsigned v) {
        return Rgb{int((v >> 11) * 255 + 15) / 31, int(((v >> 5) & 63) * 255 + 31) / 63, int((v & 31) * 255 + 15) / 31};
    };
    const unsigned c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
    const Rgb a = expand(c0), b = expand(c1);
    std::array<Rgb, 4> palette{a, b, {}, {}};
    for (int i = 0; i < 3; ++i) {
        if (c0 > c1) {
            palette[2][i] = (2 * a[i] + b[i]) / 3;
            palette[3][i] = (a[i] + 2 * b[i]) / 3;
        } else {
            palette[2][i] = (a[i] + b[i]) / 2;
            palette[3][i] = 0;
        }
    }
    std::array<Rgb, 16> out{};
    const std::uint32_t bits = block[4] | (block[5] << 8) | (block[6] << 16) | (std::uint32_t(block[7]) << 24);
    for (int p = 0; p < 16; ++p) out[p] = palette[(bits >> (2 * p)) & 3];
    return out;
}

// The colour block of block (bx, by) of a compressed image.
std::array<Rgb, 16> colours_at(const Image& img, std::uint32_t bx, std::uint32_t by) {
    const std::size_t size = img.format() == PixelFormat::Bc1 ? 8 : 16;
    const std::size_t offset = img.format() == PixelFormat::Bc1 ? 0 : 8;  // BC3: alpha first
    const std::size_t index = std::size_t{by} * ((img.width() + 3) / 4) + bx;
    return decode_colour_block(img.pixels().data() + index * size + offset);
}

// The two alpha end points of block (bx, by) of a BC3 image.
std::array<int, 2> alpha_ends_at(const Image& img, std::uint32_t bx, std::uint32_t by) {
    const std::uint8_t* block = img.pixels().data() + (std::size_t{by} * ((img.width() + 3) / 4) + bx) * 16;
    return {block[0], block[1]};
}

void expect_near(const Rgb& got, const Rgb& want, int tolerance, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(got[i] - want[i]), tolerance) << what << " channel " << i;
}

TEST(BlockCompress, OpaquePicturesBecomeBc1AndOthersBc3WithTheirSizes) {
    struct Case {
        const char* what;
        std::uint32_t w, h;
        std::uint8_t alpha;
        PixelFormat format;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"opaque", 8, 8, 255, PixelFormat::Bc1, 4 * 8},
        {"translucent", 8, 8, 200, PixelFormat::Bc3, 4 * 16},
        {"opaque, edges not on a block", 5, 3, 255, PixelFormat::Bc1, 2 * 8},
        {"translucent, one pixel", 1, 1, 0, PixelFormat::Bc3, 16},
    };
    for (const auto& c : cases) {
        Image img = Image::blank(c.w, c.h, engine::Color::srgb_u8(10, 200, 30, c.alpha));
        img.keep_pixels = false;
        img.sampler = engine::ImageSampler::Nearest;
        const Image out = engine::compress_blocks(std::move(img));
        EXPECT_EQ(out.format(), c.format) << c.what;
        EXPECT_EQ(out.pixels().size(), c.bytes) << c.what;
        EXPECT_EQ(out.width(), c.w) << c.what;
        EXPECT_EQ(out.height(), c.h) << c.what;
        EXPECT_TRUE(out.has_pixels()) << c.what;
        EXPECT_FALSE(out.keep_pixels) << c.what;
        EXPECT_EQ(out.sampler, engine::ImageSampler::Nearest) << c.what;
    }
}

TEST(BlockCompress, ColoursArePremultipliedInLinearLight) {
    struct Case {
        const char* what;
        std::uint8_t alpha;
        Rgb want;  // sRGB of (200, 100, 50) premultiplied by the alpha in linear light
    };
    const Case cases[] = {{"opaque", 255, {200, 100, 50}}, {"half", 128, {147, 72, 34}}, {"clear", 0, {0, 0, 0}}};
    for (const auto& c : cases) {
        const Image out = engine::compress_blocks(Image::blank(4, 4, engine::Color::srgb_u8(200, 100, 50, c.alpha)));
        for (const Rgb& px : colours_at(out, 0, 0)) expect_near(px, c.want, 4, c.what);
        if (out.format() == PixelFormat::Bc3) {
            EXPECT_EQ(alpha_ends_at(out, 0, 0)[0], c.alpha) << c.what;
        }
    }
}

TEST(BlockCompress, EdgeBlocksRepeatTheLastColumnAndRow) {
    // 6 x 6: columns 0-3 red, 4-5 blue; rows 4-5 green. The right and bottom blocks hang over.
    std::vector<std::uint8_t> px(6 * 6 * 4, 255);
    for (std::uint32_t y = 0; y < 6; ++y) {
        for (std::uint32_t x = 0; x < 6; ++x) {
            const Rgb c = y >= 4 ? Rgb{0, 255, 0} : x >= 4 ? Rgb{0, 0, 255} : Rgb{255, 0, 0};
            for (int i = 0; i < 3; ++i) px[(y * 6 + x) * 4 + i] = static_cast<std::uint8_t>(c[i]);
        }
    }
    const Image out = engine::compress_blocks(Image::from_rgba8(6, 6, std::move(px)));
    ASSERT_EQ(out.format(), PixelFormat::Bc1);
    for (const Rgb& c : colours_at(out, 1, 0)) expect_near(c, {0, 0, 255}, 2, "right block");
    for (const Rgb& c : colours_at(out, 0, 1)) expect_near(c, {0, 255, 0}, 2, "bottom block");
}

TEST(BlockCompress, BigPicturesSplitIntoBandsKeepEveryBlockInPlace) {
    // Big enough to be compressed in bands; every row of blocks its own grey.
    constexpr std::uint32_t kW = 1024, kH = 2048;
    std::vector<std::uint8_t> px(std::size_t{kW} * kH * 4, 255);
    auto grey = [](std::uint32_t block_row) { return static_cast<int>(block_row * 37 % 256); };
    for (std::uint32_t y = 0; y < kH; ++y) {
        const auto g = static_cast<std::uint8_t>(grey(y / 4));
        for (std::uint32_t x = 0; x < kW; ++x) {
            for (int i = 0; i < 3; ++i) px[(std::size_t{y} * kW + x) * 4 + i] = g;
        }
    }
    const Image out = engine::compress_blocks(Image::from_rgba8(kW, kH, std::move(px)));
    ASSERT_EQ(out.format(), PixelFormat::Bc1);
    for (std::uint32_t by = 0; by < kH / 4; by += 7) {
        for (std::uint32_t bx : {0u, kW / 8, kW / 4 - 1}) {
            const int g = grey(by);
            expect_near(colours_at(out, bx, by)[5], {g, g, g}, 5, "block row " + std::to_string(by));
        }
    }
}

TEST(BlockCompress, EmptyImagesRenderTargetsAndCompressedImagesComeBackAsTheyAre) {
    EXPECT_TRUE(engine::compress_blocks(Image{}).empty());
    const Image target = engine::compress_blocks(Image::render_target(8, 8));
    EXPECT_EQ(target.format(), PixelFormat::Rgba8);
    EXPECT_TRUE(target.is_render_target());
    const Image once = engine::compress_blocks(Image::blank(8, 8, engine::Color::srgb_u8(1, 2, 3)));
    const Image twice = engine::compress_blocks(once);
    EXPECT_EQ(twice.format(), PixelFormat::Bc1);
    EXPECT_EQ(twice.pixels(), once.pixels());
}

// A w x h picture with some structure: gradients, and alpha below 255 in its lower half when asked.
Image test_picture(std::uint32_t w, std::uint32_t h, bool translucent) {
    std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 0xff);
            p[3] = translucent && y > h / 2 ? static_cast<std::uint8_t>(x % 256) : 255;
        }
    }
    return Image::from_rgba8(w, h, std::move(px));
}

TEST(BlockCompress, DecodingToBlocksGivesWhatCompressingTheDecodedPictureGives) {
    struct Case {
        const char* what;
        std::uint32_t w, h;
        bool translucent;
        PixelFormat format;
    };
    // Big ones are compressed band by band while they are decoded.
    const Case cases[] = {{"big, opaque", 1024, 2050, false, PixelFormat::Bc1},
                          {"big, translucent", 2048, 1024, true, PixelFormat::Bc3},
                          {"small", 64, 36, true, PixelFormat::Bc3}};
    for (const auto& c : cases) {
        const auto png = engine::encode_png(test_picture(c.w, c.h, c.translucent));
        auto decoded = engine::decode_image(png);
        ASSERT_TRUE(std::holds_alternative<Image>(decoded)) << c.what;
        const Image want = engine::compress_blocks(std::get<Image>(std::move(decoded)));
        int asked = 0;
        auto got = engine::decode_blocks(png, [&] { return ++asked, true; });
        ASSERT_TRUE(std::holds_alternative<Image>(got)) << c.what;
        const Image& image = std::get<Image>(got);
        EXPECT_EQ(asked, 1) << c.what;
        EXPECT_EQ(image.format(), c.format) << c.what;
        EXPECT_EQ(image.width(), c.w) << c.what;
        EXPECT_TRUE(image.pixels() == want.pixels()) << c.what;
    }
}

TEST(BlockCompress, DecodingToBlocksNotWantedGivesTheDecodedPictureAndFailuresStayFailures) {
    const auto png = engine::encode_png(test_picture(1024, 2048, true));
    auto plain = engine::decode_blocks(png, [] { return false; });
    ASSERT_TRUE(std::holds_alternative<Image>(plain));
    EXPECT_EQ(std::get<Image>(plain).format(), PixelFormat::Rgba8);
    EXPECT_EQ(std::get<Image>(plain).pixel(1023, 2047), test_picture(1024, 2048, true).pixel(1023, 2047));

    // Cut in the middle of its rows: an error, after the threads waiting for the rest gave up.
    const std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    auto failed = engine::decode_blocks(cut, [] { return true; });
    EXPECT_TRUE(std::holds_alternative<engine::ImageError>(failed));
    EXPECT_TRUE(std::holds_alternative<engine::ImageError>(engine::decode_blocks({}, [] { return true; })));
}

TEST(Image, BlocksKeepTheirFormatUntilWrittenAsPixels) {
    EXPECT_TRUE(Image::from_blocks(8, 8, PixelFormat::Bc1, std::vector<std::uint8_t>(31)).empty());
    EXPECT_TRUE(Image::from_blocks(8, 8, PixelFormat::Bc3, std::vector<std::uint8_t>(32)).empty());
    Image img = Image::from_blocks(8, 8, PixelFormat::Bc3, std::vector<std::uint8_t>(64, 7));
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(img.has_pixels());
    EXPECT_TRUE(engine::encode_png(img).empty());
    Image copy;
    copy = img;
    EXPECT_EQ(copy.format(), PixelFormat::Bc3);
    EXPECT_EQ(copy.pixels(), img.pixels());

    // Written as pixels: blank RGBA8 of the same size, a new revision.
    const auto revision = img.revision();
    auto& px = img.pixels_mut();
    EXPECT_EQ(px.size(), 8u * 8u * 4u);
    EXPECT_EQ(img.format(), PixelFormat::Rgba8);
    EXPECT_GT(img.revision(), revision);
    EXPECT_EQ(img.pixel(7, 7), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // Released blocks: no pixels, the format stays.
    copy.release_pixels();
    EXPECT_FALSE(copy.has_pixels());
    EXPECT_EQ(copy.format(), PixelFormat::Bc3);
}

}  // namespace
