// Decompressors, one per method. Each decodes into a buffer that may grow to one byte more than
// the declared size, so that a stream producing too much is noticed without reading past the
// buffer. The buffer starts small and doubles while the stream keeps producing: memory follows
// what the data really holds, not what a damaged header claims.
#include "decompress.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <unarr.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine::zip::detail {
namespace {

constexpr std::uint16_t kStored = 0, kDeflate = 8, kDeflate64 = 9, kBzip2 = 12, kLzma = 14, kZstd = 93, kXz = 95,
                        kPpmd = 98;

Inflated fail(std::string why) {
    return Inflated{{}, std::move(why), false};
}

// A decode buffer of at most `limit` bytes, grown on demand.
class Output {
public:
    Output(std::uint64_t limit, std::size_t input_size) : limit_(limit) {
        constexpr std::uint64_t kFirst = std::uint64_t{1} << 20;
        bytes_.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(limit_, std::max<std::uint64_t>(kFirst, 16 * std::uint64_t{input_size}))));
    }
    std::uint8_t* at(std::size_t pos) { return bytes_.data() + pos; }
    std::size_t capacity() const { return bytes_.size(); }
    // Doubles the buffer (up to the limit); false when it is at the limit already.
    bool grow() {
        if (bytes_.size() >= limit_) return false;
        bytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(limit_, 2 * std::uint64_t{bytes_.size()})));
        return true;
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::uint64_t limit_;
    std::vector<std::uint8_t> bytes_;
};

// Checks the produced length against the declared one and trims the spare byte.
Inflated finish(std::vector<std::uint8_t> out, std::uint64_t produced, std::uint64_t size) {
    if (produced != size) {
        return fail("decompressed size " + std::to_string(produced) + (produced > size ? "+" : "") +
                    " does not match the declared " + std::to_string(size));
    }
    out.resize(size);
    return Inflated{std::move(out), {}, false};
}

Inflated stored(std::span<const std::uint8_t> in, std::uint64_t size) {
    if (in.size() != size) return finish({}, in.size(), size);
    return Inflated{std::vector<std::uint8_t>(in.begin(), in.end()), {}, false};
}

// Feeds zlib in chunks that fit its 32-bit counters.
Inflated deflate(std::span<const std::uint8_t> in, std::uint64_t size) {
    Output out(size + 1, in.size());
    z_stream s{};
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return fail("cannot start deflate decoder");
    std::size_t in_pos = 0, out_pos = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        if (out_pos == out.capacity() && !out.grow()) break;
        std::size_t in_chunk = std::min<std::size_t>(in.size() - in_pos, UINT_MAX);
        std::size_t out_chunk = std::min<std::size_t>(out.capacity() - out_pos, UINT_MAX);
        s.next_in = const_cast<Bytef*>(in.data() + in_pos);
        s.avail_in = static_cast<uInt>(in_chunk);
        s.next_out = out.at(out_pos);
        s.avail_out = static_cast<uInt>(out_chunk);
        rc = inflate(&s, Z_NO_FLUSH);
        in_pos += in_chunk - s.avail_in;
        out_pos += out_chunk - s.avail_out;
        if (rc == Z_BUF_ERROR && in_pos == in.size()) break;  // input ran out before the end
    }
    inflateEnd(&s);
    if (out_pos > size) return finish({}, out_pos, size);
    if (rc != Z_STREAM_END) return fail("corrupt deflate stream");
    return finish(out.take(), out_pos, size);
}

Inflated bzip2(std::span<const std::uint8_t> in, std::uint64_t size) {
    Output out(size + 1, in.size());
    bz_stream s{};
    if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return fail("cannot start bzip2 decoder");
    std::size_t in_pos = 0, out_pos = 0;
    int rc = BZ_OK;
    while (rc == BZ_OK) {
        if (out_pos == out.capacity() && !out.grow()) break;
        std::size_t in_chunk = std::min<std::size_t>(in.size() - in_pos, UINT_MAX);
        std::size_t out_chunk = std::min<std::size_t>(out.capacity() - out_pos, UINT_MAX);
        s.next_in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(in.data() + in_pos));
        s.avail_in = static_cast<unsigned>(in_chunk);
        s.next_out = reinterpret_cast<char*>(out.at(out_pos));
        s.avail_out = static_cast<unsigned>(out_chunk);
        rc = BZ2_bzDecompress(&s);
        std::size_t used = in_chunk - s.avail_in, made = out_chunk - s.avail_out;
        in_pos += used;
        out_pos += made;
        if (rc == BZ_OK && used == 0 && made == 0) break;  // input ran out before the end
    }
    BZ2_bzDecompressEnd(&s);
    if (out_pos > size) return finish({}, out_pos, size);
    if (rc != BZ_STREAM_END) return fail("corrupt bzip2 stream");
    return finish(out.take(), out_pos, size);
}

// Runs a prepared liblzma decoder over all input with LZMA_FINISH.
Inflated run_lzma(lzma_stream& s, std::span<const std::uint8_t> in, std::uint64_t size, const char* what) {
    Output out(size + 1, in.size());
    s.next_in = in.data();
    s.avail_in = in.size();
    std::size_t produced = 0;
    lzma_ret rc = LZMA_OK;
    while (rc == LZMA_OK) {
        if (produced == out.capacity() && !out.grow()) break;
        s.next_out = out.at(produced);
        s.avail_out = out.capacity() - produced;
        rc = lzma_code(&s, LZMA_FINISH);
        produced = out.capacity() - s.avail_out;
    }
    lzma_end(&s);
    if (produced > size) return finish({}, produced, size);
    if (rc == LZMA_MEMLIMIT_ERROR) return fail(std::string(what) + " stream needs too much memory");
    if (rc != LZMA_STREAM_END) return fail(std::string("corrupt ") + what + " stream");
    return finish(out.take(), produced, size);
}

// Zip's LZMA: a 4-byte header (version, properties size) and 5 bytes of properties, then raw
// LZMA data, ended by an end marker when general-purpose bit 1 is set. Decoded as the classic
// .lzma format by prefixing properties and the uncompressed size.
Inflated lzma(std::uint16_t flags, std::span<const std::uint8_t> in, std::uint64_t size) {
    if (in.size() < 9 || in[2] != 5 || in[3] != 0) return fail("corrupt LZMA header");
    std::vector<std::uint8_t> alone(13 + in.size() - 9);
    std::memcpy(alone.data(), in.data() + 4, 5);
    // No match reaches further back than the data decoded so far, so a dictionary larger than the
    // entry is never used; capping it keeps a damaged header from allocating up to 4 GiB.
    const std::uint32_t dict = std::uint32_t{alone[1]} | std::uint32_t{alone[2]} << 8 | std::uint32_t{alone[3]} << 16 |
                               std::uint32_t{alone[4]} << 24;
    const auto needed = static_cast<std::uint32_t>(std::max<std::uint64_t>(size + 1, 4096));
    if (dict > needed) {
        for (int i = 0; i < 4; ++i) alone[1 + i] = static_cast<std::uint8_t>(needed >> (8 * i));
    }
    std::uint64_t declared = (flags & 0x2u) ? UINT64_MAX : size;
    for (int i = 0; i < 8; ++i) alone[5 + i] = static_cast<std::uint8_t>(declared >> (8 * i));
    std::memcpy(alone.data() + 13, in.data() + 9, in.size() - 9);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) return fail("cannot start LZMA decoder");
    return run_lzma(s, alone, size, "LZMA");
}

Inflated xz(std::span<const std::uint8_t> in, std::uint64_t size) {
    // XZ blocks carry their own dictionary sizes, which encoders do not shrink to the data; the
    // limit admits the usual presets (up to 64 MiB and more) and bounds what a damaged header can
    // make the decoder allocate.
    const std::uint64_t memlimit = std::max<std::uint64_t>(size, std::uint64_t{256} << 20) + (std::uint64_t{16} << 20);
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s, memlimit, 0) != LZMA_OK) return fail("cannot start XZ decoder");
    return run_lzma(s, in, size, "XZ");
}

Inflated zstd(std::span<const std::uint8_t> in, std::uint64_t size) {
    Output out(size + 1, in.size());
    ZSTD_DStream* d = ZSTD_createDStream();
    if (d == nullptr) return fail("cannot start Zstandard decoder");
    ZSTD_inBuffer ib{in.data(), in.size(), 0};
    ZSTD_outBuffer ob{out.at(0), out.capacity(), 0};
    std::size_t rc = 1;
    bool error = false;
    while (true) {
        if (ob.pos == ob.size) {
            if (!out.grow()) break;
            ob.dst = out.at(0);
            ob.size = out.capacity();
        }
        std::size_t before_in = ib.pos, before_out = ob.pos;
        rc = ZSTD_decompressStream(d, &ob, &ib);
        if (ZSTD_isError(rc)) {
            error = true;
            break;
        }
        if (rc == 0 && ib.pos == ib.size) break;                 // last frame complete
        if (ib.pos == before_in && ob.pos == before_out) break;  // input ran out mid-frame
    }
    ZSTD_freeDStream(d);
    if (ob.pos > size) return finish({}, ob.pos, size);
    if (error) return fail(std::string("corrupt Zstandard stream: ") + ZSTD_getErrorName(rc));
    if (rc != 0 || ib.pos != ib.size) return fail("corrupt Zstandard stream");
    return finish(out.take(), ob.pos, size);
}

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v & 0xFFFFu);
    put16(b, v >> 16);
}

// Deflate64 and PPMd go through libunarr, which only reads whole archives: the entry's bytes are
// wrapped in a one-entry archive in memory.
Inflated unarr(std::uint16_t method, std::uint32_t crc, std::span<const std::uint8_t> in, std::uint64_t size) {
    if (in.size() > 0xFFFFFFF0u || size > 0xFFFFFFF0u) return fail("entry too large for method");
    const auto csize = static_cast<std::uint32_t>(in.size());
    const auto usize = static_cast<std::uint32_t>(size);
    std::vector<std::uint8_t> zip;
    zip.reserve(in.size() + 128);
    put32(zip, 0x04034B50);
    for (std::uint32_t v : {63u, 0u, std::uint32_t{method}, 0u, 0u}) put16(zip, v);
    for (std::uint32_t v : {crc, csize, usize}) put32(zip, v);
    put16(zip, 1);
    put16(zip, 0);
    zip.push_back('e');
    zip.insert(zip.end(), in.begin(), in.end());
    const auto cd_offset = static_cast<std::uint32_t>(zip.size());
    put32(zip, 0x02014B50);
    for (std::uint32_t v : {63u, 63u, 0u, std::uint32_t{method}, 0u, 0u}) put16(zip, v);
    for (std::uint32_t v : {crc, csize, usize}) put32(zip, v);
    for (std::uint32_t v : {1u, 0u, 0u, 0u, 0u}) put16(zip, v);
    put32(zip, 0);
    put32(zip, 0);
    zip.push_back('e');
    const auto cd_size = static_cast<std::uint32_t>(zip.size()) - cd_offset;
    put32(zip, 0x06054B50);
    for (std::uint32_t v : {0u, 0u, 1u, 1u}) put16(zip, v);
    put32(zip, cd_size);
    put32(zip, cd_offset);
    put16(zip, 0);

    Output out(size, in.size());
    ar_stream* stream = ar_open_memory(zip.data(), zip.size());
    if (stream == nullptr) return fail("cannot start decoder");
    ar_archive* ar = ar_open_zip_archive(stream, false);
    bool ok = ar != nullptr && ar_parse_entry(ar) && ar_entry_get_size(ar) == size;
    // Decoded piece by piece into the growing buffer, so a false size fails before it is allocated.
    for (std::size_t done = 0; ok && done < size; done = out.capacity()) {
        if (done == out.capacity()) ok = out.grow();
        ok = ok && ar_entry_uncompress(ar, out.at(done), out.capacity() - done);
    }
    if (ar != nullptr) ar_close_archive(ar);
    ar_close(stream);
    if (!ok) return fail(method == kPpmd ? "corrupt PPMd stream" : "corrupt deflate64 stream");
    return Inflated{out.take(), {}, false};
}

}  // namespace

Inflated decompress(std::uint16_t method, std::uint16_t flags, std::uint32_t crc, std::span<const std::uint8_t> input,
                    std::uint64_t size) {
    switch (method) {
        case kStored:
            return stored(input, size);
        case kDeflate:
            return deflate(input, size);
        case kBzip2:
            return bzip2(input, size);
        case kLzma:
            return lzma(flags, input, size);
        case kXz:
            return xz(input, size);
        case kZstd:
            return zstd(input, size);
        case kDeflate64:
        case kPpmd:
            return unarr(method, crc, input, size);
        default:
            return Inflated{{}, "unsupported compression method " + std::to_string(method), true};
    }
}

}  // namespace engine::zip::detail
