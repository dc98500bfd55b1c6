// MP3 decoding with libmpg123, reading from the shared in-memory file through replaced I/O.
#include <mpg123.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/audio/audio_source.hpp"

namespace engine {
namespace {

// The in-memory file that mpg123 reads through its replaced I/O callbacks.
struct MemoryFile {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t pos = 0;
};

mpg123_ssize_t read_cb(void* handle, void* buf, std::size_t count) {
    auto* f = static_cast<MemoryFile*>(handle);
    std::size_t n = std::min(count, f->bytes->size() - f->pos);
    if (n > 0) std::memcpy(buf, f->bytes->data() + f->pos, n);
    f->pos += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seek_cb(void* handle, off_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(handle);
    off_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<off_t>(f->pos)
                                      : static_cast<off_t>(f->bytes->size());
    off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(f->bytes->size())) return -1;
    f->pos = static_cast<std::size_t>(target);
    return target;
}

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

struct Opened {
    Handle handle;
    std::unique_ptr<MemoryFile> file;
    long rate = 0;
    int channels = 0;
    std::string error;
};

// Opens a decoder producing stereo 32-bit float at the file's own rate.
Opened open_mp3(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
    Opened o;
    mpg123_init();  // a no-op on current versions, required on old ones
    int err = MPG123_OK;
    o.handle.reset(mpg123_new(nullptr, &err));
    if (!o.handle) {
        o.error = std::string("cannot create MP3 decoder: ") + mpg123_plain_strerror(err);
        return o;
    }
    mpg123_handle* h = o.handle.get();
    // Gapless: the encoder delay and padding are cut, so loops repeat without a silent gap.
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, 2048, 0.0);
    mpg123_format_none(h);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    o.file = std::make_unique<MemoryFile>(MemoryFile{std::move(bytes), 0});
    int enc = 0;
    if (mpg123_replace_reader_handle(h, read_cb, seek_cb, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, o.file.get()) != MPG123_OK ||
        mpg123_getformat(h, &o.rate, &o.channels, &enc) != MPG123_OK) {
        o.error = std::string("not an MP3 stream: ") + mpg123_strerror(h);
        o.handle.reset();
        return o;
    }
    if (enc != MPG123_ENC_FLOAT_32 || o.channels != 2 || o.rate <= 0) {
        o.error = "unsupported MP3 output format";
        o.handle.reset();
    }
    return o;
}

class Mp3Decoder final : public audio::Decoder {
public:
    explicit Mp3Decoder(Opened o) : o_(std::move(o)) {}
    int sample_rate() const override { return static_cast<int>(o_.rate); }

    std::size_t read(std::span<float> out) override {
        std::size_t filled = 0;  // in bytes
        const std::size_t want = (out.size() / 2) * 2 * sizeof(float);
        auto* dst = reinterpret_cast<unsigned char*>(out.data());
        while (filled < want && !ended_) {
            std::size_t done = 0;
            int rc = mpg123_read(o_.handle.get(), dst + filled, want - filled, &done);
            filled += done;
            if (rc == MPG123_NEW_FORMAT) continue;            // the format stays forced: stereo float
            if (rc != MPG123_OK || done == 0) ended_ = true;  // end of track or undecodable rest
        }
        return filled / (2 * sizeof(float));
    }

    bool rewind() override {
        if (mpg123_seek(o_.handle.get(), 0, SEEK_SET) < 0) return false;
        ended_ = false;
        return true;
    }

private:
    Opened o_;
    bool ended_ = false;
};

// Plays samples decoded once and shared by every stream of the source.
class PcmDecoder final : public audio::Decoder {
public:
    PcmDecoder(std::shared_ptr<const std::vector<float>> samples, int rate)
        : samples_(std::move(samples)), rate_(rate) {}
    int sample_rate() const override { return rate_; }
    std::size_t read(std::span<float> out) override {
        const std::size_t frames = std::min(out.size() / 2, samples_->size() / 2 - pos_);
        std::copy_n(samples_->data() + 2 * pos_, 2 * frames, out.data());
        pos_ += frames;
        return frames;
    }
    bool rewind() override {
        pos_ = 0;
        return true;
    }

private:
    std::shared_ptr<const std::vector<float>> samples_;
    int rate_;
    std::size_t pos_ = 0;  // frames
};

// Decodes the whole stream when it is at most `max_frames` long; none when it is longer.
std::shared_ptr<const std::vector<float>> decode_all(Mp3Decoder& decoder, std::size_t max_frames) {
    auto samples = std::make_shared<std::vector<float>>();
    std::vector<float> block(2 * 4096);
    for (;;) {
        const std::size_t n = decoder.read(block);
        if (n == 0) break;
        if (samples->size() / 2 + n > max_frames) return nullptr;
        samples->insert(samples->end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(2 * n));
    }
    if (samples->empty()) return nullptr;
    samples->shrink_to_fit();
    return samples;
}

}  // namespace

std::variant<AudioSource, std::string> AudioSource::from_mp3(std::vector<std::uint8_t> bytes) {
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    Opened o = open_mp3(shared);
    if (!o.handle) return o.error;
    // A stream whose first frame does not decode is not a usable sound.
    float probe[2 * 64];
    Mp3Decoder probe_decoder(std::move(o));
    if (probe_decoder.read(probe) == 0) return std::string("not an MP3 stream: no decodable frame");
    const int rate = probe_decoder.sample_rate();
    std::shared_ptr<const std::vector<float>> samples;
    if (shared->size() <= kMaxInMemoryBytes && probe_decoder.rewind())
        samples = decode_all(probe_decoder, kMaxInMemoryFrames);
    return AudioSource(shared, std::move(samples), rate);
}

std::unique_ptr<audio::Decoder> AudioSource::open_decoder() const {
    if (samples_) return std::make_unique<PcmDecoder>(samples_, sample_rate_);
    Opened o = open_mp3(bytes_);
    if (!o.handle) return nullptr;
    return std::make_unique<Mp3Decoder>(std::move(o));
}

}  // namespace engine
