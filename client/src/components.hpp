#pragma once
// Components shared by the client's features.

#include <cstdint>

namespace client::components {

// Marks every entity that belongs to the running game view.
struct GameElement {};

// Marks the player's own ship.
struct OwnShipEntity {};

// Marks screen areas where clicks must not reach the game view.
struct HudClickable {};

// Which user volume scales a sound.
enum class AudioChannel : std::uint8_t {
    Music = 0,
    Effects = 1,
};

// A sound's volume before the channel volume is applied; 1.0 is the file's own loudness.
struct BaseVolume {
    float value = 1.0f;
    bool operator==(const BaseVolume&) const = default;
};

}  // namespace client::components
