#pragma once
// The sound collection: seven music tracks and eleven effects, loaded in the second pass.

#include <engine/assets/asset_server.hpp>
#include <engine/audio/audio_source.hpp>
#include <span>
#include <vector>

#include "assets/asset_server.hpp"

namespace client::assets::audio {

using SoundHandle = engine::Handle<engine::AudioSource>;

struct AudioAssets {
    SoundHandle silent_horizons;
    SoundHandle endless_voyage;
    SoundHandle celestial_drift_2;
    SoundHandle ethereal_void;
    SoundHandle celestial_drift_3;
    SoundHandle galactic_conquest;
    SoundHandle beyond_the_stars;
    SoundHandle drone_alert;
    SoundHandle click;
    SoundHandle laser_ricochet;
    SoundHandle laser_shot;
    SoundHandle explosion;
    SoundHandle shield_up;
    SoundHandle shield_down;
    SoundHandle ship_engine;
    SoundHandle ship_explosion;
    SoundHandle cloak_on;
    SoundHandle cloak_off;

    using File = AssetFile<AudioAssets, engine::AudioSource>;
    // The files in field order.
    static std::span<const File> files();
    // Requests every file in field order; the handles to watch.
    static std::vector<engine::UntypedHandle> load(engine::World& world);
};

// The collection from the (loaded) handles; stops the client without an AssetServer.
AudioAssets create_audio_assets(engine::World& world);

}  // namespace client::assets::audio
