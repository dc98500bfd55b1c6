// Mixing, per output block: 1. drop streams whose control is gone, 2. for each stream, step
// through its source frames at (source rate / output rate) x speed with linear interpolation,
// refilling its decode buffer as it goes, looping or finishing at the end, 3. add the stream's
// frames times its volume (zero while muted), 4. clamp the sum.
#include "engine/audio/mixer.hpp"

#include <algorithm>

namespace engine::audio {

namespace {

// Beyond these every audible sample clips, or a block would step through thousands of source
// frames per output frame; the limits keep the arithmetic finite and each block bounded.
constexpr float kMaxGain = 1e6f;
constexpr float kMaxSpeed = 64.0f;

// NaN and negative values are 0; the rest is capped at `max`.
float sanitize(float v, float max) {
    return v > 0.0f ? std::min(v, max) : 0.0f;
}

// Clamps to [-1, 1]; NaN becomes silence.
float clamp_sample(float v) {
    return v >= -1.0f ? std::min(v, 1.0f) : (v < -1.0f ? -1.0f : 0.0f);
}

}  // namespace

struct Mixer::Stream {
    std::unique_ptr<Decoder> decoder;
    std::weak_ptr<StreamControl> control;
    bool looping = false;
    bool effect = false;
    bool draining = false;  // the source is exhausted; `a` is its last frame
    bool ended = false;
    std::vector<float> buffer = std::vector<float>(2 * 1024);
    std::size_t buffered = 0;            // frames in buffer
    std::size_t next = 0;                // next unread frame in buffer
    float a[2] = {0, 0}, b[2] = {0, 0};  // frames around the play position
    double frac = 0.0;                   // position between a and b

    // Reads the next source frame into f; false at the end (after trying to loop once).
    bool next_frame(float f[2]) {
        if (next == buffered) {
            buffered = decoder->read(buffer);
            next = 0;
            if (buffered == 0 && looping && decoder->rewind()) buffered = decoder->read(buffer);
            if (buffered == 0) return false;
        }
        f[0] = buffer[2 * next];
        f[1] = buffer[2 * next + 1];
        ++next;
        return true;
    }

    bool start() {
        if (!next_frame(a)) return false;
        advance_b();
        return true;
    }

    // Fetches the frame after `a`; at the source's end, holds `a` for its last step.
    void advance_b() {
        if (next_frame(b)) return;
        b[0] = a[0];
        b[1] = a[1];
        draining = true;
    }

    // Adds frames into out until it is full or the stream ends.
    void mix_into(std::span<float> out, double step, float gain) {
        for (std::size_t i = 0; i + 1 < out.size() && !ended; i += 2) {
            const float t = static_cast<float>(frac);
            out[i] += (a[0] + (b[0] - a[0]) * t) * gain;
            out[i + 1] += (a[1] + (b[1] - a[1]) * t) * gain;
            frac += step;
            while (frac >= 1.0 && !ended) {
                frac -= 1.0;
                if (draining) {
                    ended = true;
                    break;
                }
                a[0] = b[0];
                a[1] = b[1];
                advance_b();
            }
        }
    }
};

Mixer::Mixer(int sample_rate) : sample_rate_(sample_rate) {}
Mixer::~Mixer() = default;

std::shared_ptr<StreamControl> Mixer::play(std::unique_ptr<Decoder> decoder, const StreamSettings& settings) {
    auto control = std::make_shared<StreamControl>();
    control->volume = settings.volume;
    control->speed = settings.speed;
    control->paused = settings.paused;
    control->muted = settings.muted;
    auto stream = std::make_unique<Stream>();
    stream->decoder = std::move(decoder);
    stream->control = control;
    stream->looping = settings.looping;
    stream->effect = settings.effect;
    if (!stream->decoder || !stream->start()) {
        control->finished = true;
        return control;
    }
    std::lock_guard guard(lock_);
    streams_.push_back(std::move(stream));
    return control;
}

void Mixer::drop_quietest_effects() {
    std::vector<std::pair<float, Stream*>> effects;  // (loudness, stream), oldest first
    for (auto& s : streams_) {
        if (!s->effect || s->ended) continue;
        std::shared_ptr<StreamControl> c = s->control.lock();
        if (!c) continue;
        const float loudness = c->muted || c->paused ? 0.0f : sanitize(c->volume.load(), kMaxGain);
        effects.emplace_back(loudness, s.get());
    }
    if (effects.size() <= max_effect_voices_) return;
    std::stable_sort(effects.begin(), effects.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < effects.size() - max_effect_voices_; ++i) {
        Stream* s = effects[i].second;
        s->ended = true;
        if (auto c = s->control.lock()) c->finished = true;
    }
}

std::size_t Mixer::max_effect_voices() const {
    std::lock_guard guard(lock_);
    return max_effect_voices_;
}

void Mixer::set_max_effect_voices(std::size_t n) {
    std::lock_guard guard(lock_);
    max_effect_voices_ = std::max<std::size_t>(n, 1);
}

void Mixer::mix(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    std::lock_guard guard(lock_);
    drop_quietest_effects();
    std::erase_if(streams_, [&](const std::unique_ptr<Stream>& s) {
        std::shared_ptr<StreamControl> c = s->control.lock();
        if (!c || s->ended) return true;
        if (c->paused) return false;
        const float speed = sanitize(c->speed.load(), kMaxSpeed);
        const double step = static_cast<double>(s->decoder->sample_rate()) * speed / sample_rate_;
        const float gain = c->muted ? 0.0f : sanitize(c->volume.load(), kMaxGain);
        s->mix_into(out, step, gain);
        c->frames_played += out.size() / 2;
        if (s->ended) c->finished = true;
        return s->ended;
    });
    for (float& v : out) v = clamp_sample(v);
}

std::size_t Mixer::stream_count() const {
    std::lock_guard guard(lock_);
    return streams_.size();
}

}  // namespace engine::audio
