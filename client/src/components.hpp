#pragma once
// Components shared by the client's features.

#include <cstdint>
#include <model/ship.hpp>
#include <packets/spatial_force_kind.hpp>

// The mirrored game world: the server-state reconcilers create these, the game view reads them.
//
// Creation contract. The game view recognises an entity's first frame by what it lacks, so the
// reconcilers spawn:
// - ships with `Faction`, `Position`, `Direction`, `ShipType` and `Link` but no sprite, with the
//   engine's `Visibility` as the message gives it (the view adds the sprite, its children and two
//   labels, and `Visibility::Visible` to a ship that has none);
// - planets and torpedoes without `Visibility` (the view adds it with the sprite);
// - phasers without `Visibility` or a mesh (the view adds both with the line);
// - beams without a transform (the view adds it with the cone).
// Ships are looked up by `Link` + `NetworkEntityId` + `ShipType`, so the view's sprite children must
// not carry those. The view writes `RemainingLifetime` (destroyed ships, finished explosions, beams
// whose holder released them) and `Docked`/`DockingBay`; the ships reconciler leaves the position
// of a docked ship to the local docking rule.

namespace client::components {

// Marks every entity that belongs to the running game view; despawned on leaving `Game`.
struct GameElement {};

// Marks the player's own ship.
struct OwnShipEntity {};

// Marks the player's own user.
struct OwnUserEntity {};

// The server reported the ship (or torpedo) destroyed.
struct Destroyed {};

// Status of the own ship (shields of other ships too), each 0 to 100 as the server sends it.
struct EnergyPercent {
    std::uint8_t value = 0;
    bool operator==(const EnergyPercent&) const = default;
};
struct HullPercent {
    std::uint8_t value = 0;
    bool operator==(const HullPercent&) const = default;
};
struct ShieldPercent {
    std::uint8_t value = 0;
    bool operator==(const ShieldPercent&) const = default;
};
struct VelocityPercent {
    std::uint8_t value = 0;
    bool operator==(const VelocityPercent&) const = default;
};
struct EngineHeatPercent {
    std::uint8_t value = 0;
    bool operator==(const EngineHeatPercent&) const = default;
};
struct TorpedoHeatPercent {
    std::uint8_t value = 0;
    bool operator==(const TorpedoHeatPercent&) const = default;
};
struct PhaserHeatPercent {
    std::uint8_t value = 0;
    bool operator==(const PhaserHeatPercent&) const = default;
};
struct ArmiesPercent {
    std::uint8_t value = 0;
    bool operator==(const ArmiesPercent&) const = default;
};

// Top speed of the own ship, speed units.
struct MaxVelocity {
    std::uint16_t value = 0;
    bool operator==(const MaxVelocity&) const = default;
};

// A phaser shot: the point it hits and the network id of the firing ship.
struct Phaser {
    float position[2] = {0.0f, 0.0f};
    std::uint32_t owner_id = 0;
    bool operator==(const Phaser&) const = default;
};

// A tractor or pressure beam: the point it acts on, the ship that holds it, and its kind.
struct SpatialForceBeam {
    float position[2] = {0.0f, 0.0f};
    std::uint32_t owner_id = 0;
    packets::SpatialForceKind kind = packets::SpatialForceKind::Tractor;
    bool operator==(const SpatialForceBeam&) const = default;
};

// The ship type of a ship card's button (ship selection) and of a HUD refit button.
struct ShipSelectButton {
    model::ship::ShipType ship_type = model::ship::ShipType::Scout;
    bool operator==(const ShipSelectButton&) const = default;
};

// Marks screen areas where clicks must not reach the game view.
struct HudClickable {};

// On a child that keeps this world offset (x, y, z) from its parent and stays upright whatever
// the parent's heading.
struct DisableRotation {
    float offset[3] = {0.0f, 0.0f, 0.0f};
    bool operator==(const DisableRotation&) const = default;
};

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
