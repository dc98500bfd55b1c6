#include "engine/audio/audio_device.hpp"

#include <SDL.h>

#include <cmath>

namespace engine::audio {

void NullAudioDevice::advance(float seconds) {
    if (!(seconds > 0.0f)) return;
    pending_ += static_cast<double>(seconds) * mixer_.sample_rate();
    const auto frames = static_cast<std::size_t>(std::floor(pending_));
    pending_ -= static_cast<double>(frames);
    last_.assign(2 * frames, 0.0f);
    mixer_.mix(last_);
}

namespace {

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice() = default;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    ~SdlAudioDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open(std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(error);
        subsystem_ = true;
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudioDevice::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) return fail(error);
        mixer_ = std::make_unique<Mixer>(have.freq);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    Mixer& mixer() override { return *mixer_; }

private:
    static void callback(void* self, Uint8* stream, int len) {
        auto* dev = static_cast<SdlAudioDevice*>(self);
        std::span<float> out(reinterpret_cast<float*>(stream), static_cast<std::size_t>(len) / sizeof(float));
        if (dev->mixer_) {
            dev->mixer_->mix(out);
        } else {
            std::fill(out.begin(), out.end(), 0.0f);
        }
    }

    static bool fail(std::string* error) {
        if (error != nullptr) *error = SDL_GetError();
        return false;
    }

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    std::unique_ptr<Mixer> mixer_;
};

}  // namespace

std::unique_ptr<AudioDevice> open_sdl_audio_device(std::string* error) {
    auto dev = std::make_unique<SdlAudioDevice>();
    if (!dev->open(error)) return nullptr;
    return dev;
}

}  // namespace engine::audio
