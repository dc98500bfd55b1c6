#include "assets/audio.hpp"

#include <array>

namespace client::assets::audio {

namespace {
constexpr std::array<AudioAssets::File, 18> FILES = {{
    {"audio/SilentHorizons_v1.2.1.mp3", &AudioAssets::silent_horizons},
    {"audio/EndlessVoyage_v2.2.mp3", &AudioAssets::endless_voyage},
    {"audio/CelestialDriftv2.1.mp3", &AudioAssets::celestial_drift_2},
    {"audio/EtherealVoid_v2.2.mp3", &AudioAssets::ethereal_void},
    {"audio/CelestialDriftv3.mp3", &AudioAssets::celestial_drift_3},
    {"audio/GalacticConquest_v2.2.2.mp3", &AudioAssets::galactic_conquest},
    {"audio/BeyondTheStarsv2.1.mp3", &AudioAssets::beyond_the_stars},
    {"audio/DroneAlert2.mp3", &AudioAssets::drone_alert},
    {"audio/UI_Quirky21.mp3", &AudioAssets::click},
    {"audio/Laser-Ricochet3.mp3", &AudioAssets::laser_ricochet},
    {"audio/Laser-Shot-3.mp3", &AudioAssets::laser_shot},
    {"audio/Explosion2.mp3", &AudioAssets::explosion},
    {"audio/Shield_up.mp3", &AudioAssets::shield_up},
    {"audio/Shield_down.mp3", &AudioAssets::shield_down},
    {"audio/Ship_engine.mp3", &AudioAssets::ship_engine},
    {"audio/Space_ship_explosion.mp3", &AudioAssets::ship_explosion},
    {"audio/Space_ship_cloak_on.mp3", &AudioAssets::cloak_on},
    {"audio/Space_ship_cloak_off.mp3", &AudioAssets::cloak_off},
}};
}  // namespace

std::span<const AudioAssets::File> AudioAssets::files() {
    return FILES;
}

std::vector<engine::UntypedHandle> AudioAssets::load(engine::World& world) {
    return detail::load_files(world, files());
}

AudioAssets create_audio_assets(engine::World& world) {
    AudioAssets out;
    detail::set_fields(world, AudioAssets::files(), out);
    return out;
}

}  // namespace client::assets::audio
