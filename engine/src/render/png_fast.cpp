#include "png_fast.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace engine::detail {

namespace {

constexpr std::size_t kSignatureSize = 8;

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

bool is_type(const std::uint8_t* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

std::uint8_t paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    const int pa = std::abs(int{b} - int{c}), pb = std::abs(int{a} - int{c}), pc = std::abs(int{a} + int{b} - 2 * c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filter `type` of one row of `n` bytes in place; `prev` is the unfiltered row above
// (zeros above the first); `bpp` bytes per pixel. False for an unknown filter.
bool unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::size_t bpp) {
    switch (type) {
        case 0:
            return true;
        case 1:
            for (std::size_t i = bpp; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + (prev[i] >> 1));
            for (std::size_t i = bpp; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + ((unsigned{row[i - bpp]} + prev[i]) >> 1));
            return true;
        case 4:
            for (std::size_t i = 0; i < bpp; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prev[i]);
            for (std::size_t i = bpp; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<Image> decode_png_fast(std::span<const std::uint8_t> bytes) {
    std::uint32_t width = 0, height = 0, channels = 0;
    std::vector<std::span<const std::uint8_t>> idat;
    bool ended = false;
    for (std::size_t at = kSignatureSize; !ended;) {
        if (bytes.size() - std::min(at, bytes.size()) < 12) return std::nullopt;
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint32_t length = be32(chunk);
        if (length > bytes.size() - at - 12) return std::nullopt;
        const std::uint8_t* type = chunk + 4;
        const std::uint8_t* data = chunk + 8;
        if (libdeflate_crc32(0, type, std::size_t{length} + 4) != be32(data + length)) return std::nullopt;
        const bool first = at == kSignatureSize;
        if (first != is_type(type, "IHDR")) return std::nullopt;
        if (first) {
            if (length != 13) return std::nullopt;
            width = be32(data);
            height = be32(data + 4);
            const std::uint8_t depth = data[8], colour = data[9];
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return std::nullopt;
            // Beyond this the general decoder's limits decide.
            if (width == 0 || height == 0 || std::uint64_t{width} * height > (std::uint64_t{1} << 28))
                return std::nullopt;
            channels = colour == 6 ? 4 : 3;
        } else if (is_type(type, "IDAT")) {
            idat.emplace_back(data, length);
        } else if (is_type(type, "IEND")) {
            ended = true;
        } else if (is_type(type, "tRNS") || (type[0] & 0x20) == 0) {
            return std::nullopt;  // transparency, a palette or another critical chunk
        }
        at += std::size_t{length} + 12;
    }
    if (idat.empty()) return std::nullopt;

    std::vector<std::uint8_t> joined;
    std::span<const std::uint8_t> stream = idat.front();
    if (idat.size() > 1) {
        for (const auto& part : idat) joined.insert(joined.end(), part.begin(), part.end());
        stream = joined;
    }

    // The filtered rows are inflated into the tail of the pixel buffer and unfiltered top-down into
    // its head: row y's output never reaches the filtered rows below it.
    const std::size_t row_bytes = std::size_t{width} * channels;
    const std::size_t stride = row_bytes + 1;
    const std::size_t filtered = stride * height;
    const std::size_t rgba = std::size_t{width} * height * 4;
    std::vector<std::uint8_t> pixels(std::max(filtered, rgba));
    const std::size_t tail = pixels.size() - filtered;
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater) return std::nullopt;
    std::size_t produced = 0;
    if (libdeflate_zlib_decompress(inflater.get(), stream.data(), stream.size(), pixels.data() + tail, filtered,
                                   &produced) != LIBDEFLATE_SUCCESS ||
        produced != filtered)
        return std::nullopt;

    std::vector<std::uint8_t> rows(2 * stride, 0);
    std::uint8_t* current = rows.data();
    std::uint8_t* above = rows.data() + stride;  // above[1..] is the unfiltered row above
    for (std::size_t y = 0; y < height; ++y) {
        std::memcpy(current, pixels.data() + tail + y * stride, stride);
        if (!unfilter(current[0], current + 1, above + 1, row_bytes, channels)) return std::nullopt;
        std::uint8_t* out = pixels.data() + y * std::size_t{width} * 4;
        if (channels == 4) {
            std::memcpy(out, current + 1, row_bytes);
        } else {
            const std::uint8_t* in = current + 1;
            for (std::size_t x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
        std::swap(current, above);
    }
    pixels.resize(rgba);
    return Image::from_rgba8(width, height, std::move(pixels));
}

}  // namespace engine::detail
