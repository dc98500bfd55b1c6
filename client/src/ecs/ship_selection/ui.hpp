#pragma once
// The ship screen: six ship cards of the own team, gated by the own rank, and Back.

#include <cstdint>
#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <model/ship.hpp>
#include <string>

namespace client::ecs::ship_selection::ui {

// Root of the ship screen.
struct ShipSelectUi {};

// The ship types in card order.
inline constexpr model::ship::ShipType CARD_ORDER[] = {
    model::ship::ShipType::Scout,   model::ship::ShipType::Destroyer,  model::ship::ShipType::Cruiser,
    model::ship::ShipType::Assault, model::ship::ShipType::Battleship, model::ship::ShipType::Starbase,
};

// The card label of a ship type ("Scout" ...).
std::string ship_label(model::ship::ShipType type);
// True when rank index `rank` (0 to 10) may launch `type`.
bool rank_allows(model::ship::ShipType type, std::uint8_t rank);

// Entering ShipSelection.
void spawn_ui(engine::SystemContext& cx);
// Leaving ShipSelection.
void despawn_ui(engine::SystemContext& cx);
// A click on a selectable card.
void ship_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
// A click on a card the rank does not allow.
void ship_clicked_missing_rank(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);

}  // namespace client::ecs::ship_selection::ui
