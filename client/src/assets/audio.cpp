#include "assets/audio.hpp"

#include "assets/asset_server.hpp"

namespace client::assets {

namespace audio {

namespace {
constexpr std::array<SoundHandle AudioAssets::*, AudioAssets::COUNT> MEMBERS = {
    &AudioAssets::silent_horizons,  &AudioAssets::endless_voyage,    &AudioAssets::celestial_drift_2,
    &AudioAssets::ethereal_void,    &AudioAssets::celestial_drift_3, &AudioAssets::galactic_conquest,
    &AudioAssets::beyond_the_stars, &AudioAssets::drone_alert,       &AudioAssets::click,
    &AudioAssets::laser_ricochet,   &AudioAssets::laser_shot,        &AudioAssets::explosion,
    &AudioAssets::shield_up,        &AudioAssets::shield_down,       &AudioAssets::ship_engine,
    &AudioAssets::ship_explosion,   &AudioAssets::cloak_on,          &AudioAssets::cloak_off,
};
}  // namespace

const std::array<std::string_view, AudioAssets::COUNT>& AudioAssets::paths() {
    static constexpr std::array<std::string_view, COUNT> PATHS = {
        "audio/SilentHorizons_v1.2.1.mp3",
        "audio/EndlessVoyage_v2.2.mp3",
        "audio/CelestialDriftv2.1.mp3",
        "audio/EtherealVoid_v2.2.mp3",
        "audio/CelestialDriftv3.mp3",
        "audio/GalacticConquest_v2.2.2.mp3",
        "audio/BeyondTheStarsv2.1.mp3",
        "audio/DroneAlert2.mp3",
        "audio/UI_Quirky21.mp3",
        "audio/Laser-Ricochet3.mp3",
        "audio/Laser-Shot-3.mp3",
        "audio/Explosion2.mp3",
        "audio/Shield_up.mp3",
        "audio/Shield_down.mp3",
        "audio/Ship_engine.mp3",
        "audio/Space_ship_explosion.mp3",
        "audio/Space_ship_cloak_on.mp3",
        "audio/Space_ship_cloak_off.mp3",
    };
    return PATHS;
}

SoundHandle& AudioAssets::field(std::size_t index) {
    return this->*MEMBERS.at(index);
}
const SoundHandle& AudioAssets::field(std::size_t index) const {
    return this->*MEMBERS.at(index);
}

std::vector<engine::UntypedHandle> AudioAssets::load(engine::World& world) {
    auto& server = detail::asset_server(world);
    std::vector<engine::UntypedHandle> handles;
    for (auto path : paths()) handles.emplace_back(server.load<engine::AudioSource>(world, std::string(path)));
    return handles;
}

AudioAssets create_audio_assets(engine::World& world) {
    auto& server = detail::asset_server(world);
    AudioAssets out;
    for (std::size_t i = 0; i < AudioAssets::COUNT; ++i) {
        out.field(i) = server.load<engine::AudioSource>(world, std::string(AudioAssets::paths()[i]));
    }
    return out;
}

}  // namespace audio

}  // namespace client::assets
