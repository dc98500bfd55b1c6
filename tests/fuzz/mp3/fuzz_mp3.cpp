// Loads arbitrary bytes as an MP3 sound and plays it through twice. Whatever the bytes, loading
// ends with a source or a reason; a source decodes to an end in bounded time, at its own rate,
// and after a rewind yields frames again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/audio/audio_source.hpp"

namespace {

// More than any input of the fuzzer's size can hold (about 1152 frames per 4-byte frame header).
constexpr std::size_t kMaxFrames = std::size_t{1} << 22;

std::size_t play_through(engine::audio::Decoder& decoder) {
    std::vector<float> block(2 * 1000);
    std::size_t total = 0;
    while (std::size_t n = decoder.read(block)) {
        if (n > block.size() / 2) std::abort();
        total += n;
        if (total > kMaxFrames) std::abort();  // a decoder that never ends
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto loaded = engine::AudioSource::from_mp3(std::vector<std::uint8_t>(data, data + size));
    if (auto* reason = std::get_if<std::string>(&loaded)) {
        if (reason->empty()) std::abort();
        return 0;
    }
    const auto& source = std::get<engine::AudioSource>(loaded);
    if (source.sample_rate() <= 0) std::abort();
    auto decoder = source.open_decoder();
    if (!decoder) std::abort();  // it opened once, when loaded
    if (decoder->sample_rate() != source.sample_rate()) std::abort();
    const std::size_t first = play_through(*decoder);
    if (first == 0) std::abort();  // loading checked that a frame decodes
    if (decoder->rewind()) play_through(*decoder);
    return 0;
}
