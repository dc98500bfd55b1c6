// The fast PNG path against hand-made files: every row filter, several IDAT chunks, RGB and RGBA;
// the files it leaves to the general decoder (transparency chunk, other depths, interlacing,
// damage of any kind), which then decodes them or gives its reason.

#include "png_fast.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/image.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& data, bool bad_crc = false) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    put32(out, bad_crc ? crc ^ 1u : crc);
}

std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// A test picture: every byte differs from its neighbours, so every filter changes the data.
Bytes picture(std::uint32_t w, std::uint32_t h, std::uint32_t channels) {
    Bytes px(std::size_t{w} * h * channels);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 37 + (i / 5) * 11 + 3);
    return px;
}

struct PngSpec {
    std::uint32_t width = 7, height = 6, channels = 4;
    std::uint8_t depth = 8, interlace = 0;
    int idat_parts = 3;           // the stream split over this many IDAT chunks
    bool text_chunk = false;      // an ancillary chunk between the IDATs
    bool trns = false;            // a transparency chunk (RGB only)
    bool bad_idat_crc = false;    // the first IDAT's CRC-32 damaged
    bool cut_stream = false;      // the zlib stream's last bytes left out
    std::uint8_t bad_filter = 0;  // when not 0, row 2's filter byte
};

// A PNG of picture(): row y uses filter y % 5.
Bytes make_png(const PngSpec& s) {
    const Bytes px = picture(s.width, s.height, s.channels);
    const std::size_t row = std::size_t{s.width} * s.channels, bpp = s.channels;
    Bytes raw;
    for (std::uint32_t y = 0; y < s.height; ++y) {
        const std::uint8_t filter = s.bad_filter != 0 && y == 2 ? s.bad_filter : static_cast<std::uint8_t>(y % 5);
        raw.push_back(filter);
        for (std::size_t i = 0; i < row; ++i) {
            const int x = px[y * row + i];
            const int a = i >= bpp ? px[y * row + i - bpp] : 0;
            const int b = y > 0 ? px[(y - 1) * row + i] : 0;
            const int c = i >= bpp && y > 0 ? px[(y - 1) * row + i - bpp] : 0;
            const int pred = filter == 1   ? a
                             : filter == 2 ? b
                             : filter == 3 ? (a + b) / 2
                             : filter == 4 ? paeth(a, b, c)
                                           : 0;
            raw.push_back(static_cast<std::uint8_t>(x - pred));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(s.cut_stream ? size - 6 : size);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, s.width);
    put32(ihdr, s.height);
    ihdr.insert(ihdr.end(), {s.depth, static_cast<std::uint8_t>(s.channels == 4 ? 6 : 2), 0, 0, s.interlace});
    chunk(out, "IHDR", ihdr);
    if (s.trns) chunk(out, "tRNS", {0, px[0], 0, px[1], 0, px[2]});  // the first pixel's colour
    const std::size_t part = (z.size() + s.idat_parts - 1) / s.idat_parts;
    for (std::size_t at = 0, n = 0; at < z.size(); at += part, ++n) {
        chunk(out, "IDAT",
              Bytes(z.begin() + static_cast<long>(at), z.begin() + static_cast<long>(std::min(z.size(), at + part))),
              s.bad_idat_crc && n == 0);
        if (s.text_chunk && n == 0) chunk(out, "tEXt", {'a', 0, 'b'});
    }
    chunk(out, "IEND", {});
    return out;
}

Bytes expected_rgba(const PngSpec& s) {
    const Bytes px = picture(s.width, s.height, s.channels);
    if (s.channels == 4) return px;
    Bytes out;
    for (std::size_t i = 0; i < px.size(); i += 3) out.insert(out.end(), {px[i], px[i + 1], px[i + 2], 255});
    return out;
}

TEST(PngFast, DecodesEveryFilterOfRgbAndRgbaPictures) {
    const struct {
        const char* name;
        PngSpec spec;
    } cases[] = {
        {"RGBA, three IDAT chunks", {}},
        {"RGB, three IDAT chunks", {.channels = 3}},
        {"RGBA, one IDAT chunk, one pixel wide", {.width = 1, .height = 9, .idat_parts = 1}},
        {"RGB with an ancillary chunk among the IDATs", {.width = 13, .height = 10, .channels = 3, .text_chunk = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = make_png(c.spec);
        const auto image = engine::detail::decode_png_fast(png);
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->width(), c.spec.width);
        EXPECT_EQ(image->height(), c.spec.height);
        EXPECT_EQ(image->pixels(), expected_rgba(c.spec));
        // The public decoder gives the same.
        const auto decoded = engine::decode_image(png);
        ASSERT_TRUE(std::holds_alternative<engine::Image>(decoded));
        EXPECT_EQ(std::get<engine::Image>(decoded).pixels(), expected_rgba(c.spec));
    }
}

TEST(PngFast, LeavesOtherKindsAndDamagedFilesToTheGeneralDecoder) {
    const struct {
        const char* name;
        PngSpec spec;
        bool decodes;  // by the general decoder
    } cases[] = {
        {"transparency chunk", {.channels = 3, .trns = true}, true},
        {"interlaced", {.interlace = 1}, false},
        {"damaged IDAT CRC-32", {.bad_idat_crc = true}, false},
        {"cut zlib stream", {.cut_stream = true}, false},
        {"unknown row filter", {.bad_filter = 5}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = make_png(c.spec);
        EXPECT_FALSE(engine::detail::decode_png_fast(png).has_value());
        const auto decoded = engine::decode_image(png);
        if (!c.decodes) {
            ASSERT_TRUE(std::holds_alternative<engine::ImageError>(decoded));
            EXPECT_EQ(std::get<engine::ImageError>(decoded).reason.rfind("cannot decode image: ", 0), 0u);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<engine::Image>(decoded));
        // The first pixel's colour is the transparent one.
        const auto& image = std::get<engine::Image>(decoded);
        EXPECT_EQ(image.pixel(0, 0)[3], 0);
        EXPECT_EQ(image.pixel(1, 0)[3], 255);
    }
    // Cut anywhere, a file is never taken by the fast path.
    const Bytes png = make_png({});
    for (std::size_t n = 0; n < png.size(); n += 7) {
        EXPECT_FALSE(engine::detail::decode_png_fast(std::span(png.data(), n)).has_value()) << n;
    }
}

}  // namespace
