#pragma once
// Ships on screen: a sprite per ship by class and faction, shield, repair, scanner and
// detonation-area children, zoom-view and minimap labels, the cloak fade and the explosion, with
// sounds by distance; the own ship's destruction schedules the return to ship selection.

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <model/faction.hpp>
#include <optional>
#include <string>

namespace client::ecs::game::ship {

struct ShieldDisplay {};
struct RepairDisplay {};
struct DetonateAreaDisplay {};
// The ship a zoom-view label follows.
struct ShipZoomLabel {
    engine::Entity ship;
};
// The ship a minimap label follows.
struct ShipMinimapLabel {
    engine::Entity ship;
};

// Alpha of a ship fully cloaked, and the fade per frame.
inline constexpr float CLOAKED_ALPHA = 0.2f;
inline constexpr float CLOAK_STEP = 0.01f;

// "H7": the faction's letter and the owning user's network id ("??" when unknown).
std::string label_text(model::faction::Faction faction, std::optional<std::uint32_t> user_id);
// One frame of the cloak fade from alpha a, reaching 0.2 and 1.0 exactly.
float cloak_step(float a, bool cloaked);

void spawn_ship_sprite(engine::SystemContext& cx);
void spawn_explosion_animations(engine::SystemContext& cx);
void update_shield_state(engine::SystemContext& cx);
void update_repair_state(engine::SystemContext& cx);
void update_detonate_area_state(engine::SystemContext& cx);
void update_cloak_state(engine::SystemContext& cx);
void update_ship_minimap_label_positions(engine::SystemContext& cx);
void update_ship_zoom_label_positions(engine::SystemContext& cx);
// On leaving Game: a pending switch to ship selection is dropped.
void remove_switch_game_state_timer(engine::SystemContext& cx);

void ShipPlugin(engine::App& app);

}  // namespace client::ecs::game::ship
