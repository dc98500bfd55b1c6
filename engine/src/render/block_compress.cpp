// S3TC block compression of decoded images, for backends that keep textures compressed.
//
// Blocks are made in the BC3 layout (alpha block, then colour block) and repacked as BC1 (the
// colour blocks alone, which the compressor makes the same either way) when the whole picture
// turns out opaque; that lets bands be compressed before the rest of the picture is known.

#include <stb_dxt.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/render/image.hpp"
#include "premultiply.hpp"

namespace engine {

namespace {

// Pictures of at least twice this many pixels are compressed in bands on several threads (no
// more than there are cores).
constexpr std::size_t kBandPixels = std::size_t{1} << 20;
constexpr std::size_t kMaxBands = 16;
// While a big picture is decoded: bands of this many block rows, taken by this many threads (as
// many as the bands of a decoded picture, for a decoder that finishes all rows at once).
constexpr std::uint32_t kStreamedBandBlockRows = 16;
constexpr std::size_t kStreamingThreads = kMaxBands;

// The w x h RGBA8 picture `px` and the BC3 blocks made of it.
struct Blocks {
    const std::uint8_t* px = nullptr;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> bc3;
    std::uint32_t block_rows() const { return (h + 3) / 4; }
};

// Compresses the block rows [first, last) into BC3 blocks; blocks over the picture's edge repeat
// its last column and row. False when any of their pixels is not opaque.
bool compress_rows(Blocks& b, std::uint32_t first, std::uint32_t last) {
    const std::uint32_t blocks_wide = (b.w + 3) / 4;
    std::uint8_t block[64];
    bool opaque = true;
    for (std::uint32_t by = first; by < last; ++by) {
        for (std::uint32_t bx = 0; bx < blocks_wide; ++bx) {
            for (std::uint32_t y = 0; y < 4; ++y) {
                const std::size_t row = std::min(by * 4 + y, b.h - 1);
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const std::size_t col = std::min(bx * 4 + x, b.w - 1);
                    std::memcpy(&block[(y * 4 + x) * 4], &b.px[(row * b.w + col) * 4], 4);
                }
            }
            for (int i = 3; i < 64; i += 4) opaque = opaque && block[i] == 255;
            detail::premultiply_srgb(block, block, 16);
            stb_compress_dxt_block(b.bc3.data() + (std::size_t{by} * blocks_wide + bx) * 16, block, 1, STB_DXT_NORMAL);
        }
    }
    return opaque;
}

// The finished blocks as an image: BC1 (the colour halves) when every pixel was opaque.
Image finish(Blocks& b, bool opaque) {
    if (!opaque) return Image::from_blocks(b.w, b.h, PixelFormat::Bc3, std::move(b.bc3));
    std::vector<std::uint8_t> bc1(b.bc3.size() / 2);
    for (std::size_t i = 0; i < bc1.size(); i += 8) std::memcpy(&bc1[i], &b.bc3[i * 2 + 8], 8);
    return Image::from_blocks(b.w, b.h, PixelFormat::Bc1, std::move(bc1));
}

// Runs job(0) .. job(n - 1), job(i) for i > 0 on threads of their own (here when none can start).
template <class Job>
void run_parallel(std::size_t n, const Job& job) {
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < n; ++i) {
        try {
            helpers.emplace_back(job, i);
        } catch (const std::system_error&) {
            job(i);
        }
    }
    if (n > 0) job(0);
}

}  // namespace

Image compress_blocks(Image image) {
    if (image.empty() || image.is_render_target() || image.format() != PixelFormat::Rgba8 || !image.has_pixels())
        return image;
    Blocks b{image.pixels().data(), image.width(), image.height(), {}};
    b.bc3.resize(pixel_bytes(PixelFormat::Bc3, b.w, b.h));
    const std::size_t pixels = std::size_t{b.w} * b.h;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t bands =
        pixels < 2 * kBandPixels ? 1 : std::min({pixels / kBandPixels, kMaxBands, cores, std::size_t{b.block_rows()}});
    std::vector<char> opaque(bands, 1);
    run_parallel(bands, [&](std::size_t i) {
        const auto first = static_cast<std::uint32_t>(b.block_rows() * i / bands);
        const auto last = static_cast<std::uint32_t>(b.block_rows() * (i + 1) / bands);
        opaque[i] = compress_rows(b, first, last) ? 1 : 0;
    });
    Image out = finish(b, std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; }));
    out.sampler = image.sampler;
    out.keep_pixels = image.keep_pixels;
    return out;
}

ImageResult decode_blocks(std::span<const std::uint8_t> bytes, const std::function<bool()>& wanted) {
    // What the decoding thread and the compressing threads share.
    struct Stream {
        std::mutex lock;
        std::condition_variable moved;
        std::uint32_t rows = 0;  // final rows so far
        bool ended = false;      // no more rows will come (decoded or failed)
        bool started = false;    // the compressing threads exist
        std::uint32_t next = 0;  // the next band to take
        bool asked = false, answered = false, wanted = false;
        bool opaque = true;
        Blocks blocks;
    } s;
    std::vector<std::jthread> threads;
    auto compress_bands = [&s, &wanted] {
        {
            // The first thread asks whether blocks are wanted (which may wait); the others wait
            // for the answer.
            std::unique_lock guard(s.lock);
            if (!s.asked) {
                s.asked = true;
                guard.unlock();
                const bool yes = wanted();
                guard.lock();
                s.wanted = yes;
                s.answered = true;
                s.moved.notify_all();
            }
            s.moved.wait(guard, [&] { return s.answered; });
        }
        const std::uint32_t bands = (s.blocks.block_rows() + kStreamedBandBlockRows - 1) / kStreamedBandBlockRows;
        for (;;) {
            std::uint32_t band = 0;
            {
                std::unique_lock guard(s.lock);
                if (!s.wanted || s.next >= bands) return;
                band = s.next++;
                const std::uint32_t last_row = std::min((band + 1) * kStreamedBandBlockRows * 4, s.blocks.h);
                s.moved.wait(guard, [&] { return s.rows >= last_row || s.ended; });
                if (s.rows < last_row) return;  // decoding failed
            }
            const std::uint32_t first = band * kStreamedBandBlockRows;
            const std::uint32_t last = std::min(first + kStreamedBandBlockRows, s.blocks.block_rows());
            const bool opaque = compress_rows(s.blocks, first, last);
            if (!opaque) {
                std::lock_guard guard(s.lock);
                s.opaque = false;
            }
        }
    };
    const RowsDecoded rows_decoded = [&](const std::uint8_t* px, std::uint32_t w, std::uint32_t h, std::uint32_t rows) {
        if (!s.started) {
            s.started = true;
            if (std::size_t{w} * h < 2 * kBandPixels) return;  // small: compressed after decoding
            s.blocks = Blocks{px, w, h, std::vector<std::uint8_t>(pixel_bytes(PixelFormat::Bc3, w, h))};
            const std::size_t count =
                std::min<std::size_t>(kStreamingThreads, std::max(1u, std::thread::hardware_concurrency()));
            for (std::size_t i = 0; i < count; ++i) {
                try {
                    threads.emplace_back(compress_bands);
                } catch (const std::system_error&) {
                    break;  // the ones that started do it all, or the picture is compressed afterwards
                }
            }
        }
        if (rows % (kStreamedBandBlockRows * 4) != 0 && rows != h) return;
        std::lock_guard guard(s.lock);
        s.rows = rows;
        s.moved.notify_all();
    };
    ImageResult decoded = decode_image(bytes, rows_decoded);
    {
        std::lock_guard guard(s.lock);
        s.ended = true;
        s.moved.notify_all();
    }
    for (auto& t : threads) t.join();
    auto* image = std::get_if<Image>(&decoded);
    if (image == nullptr) return decoded;
    if (threads.empty()) return wanted() ? compress_blocks(std::move(*image)) : std::move(*image);
    if (!s.wanted) return std::move(*image);
    Image out = finish(s.blocks, s.opaque);
    out.sampler = image->sampler;
    out.keep_pixels = image->keep_pixels;
    return out;
}

}  // namespace engine
