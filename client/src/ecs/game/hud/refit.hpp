#pragma once
// The HUD refit panel: six ship buttons that ask the server for a new ship during play, switched by
// `refit` (Shift+R).

#include <engine/core/commands.hpp>
#include <engine/core/observer.hpp>
#include <engine/core/system.hpp>
#include <engine/ui/picking.hpp>
#include <model/faction.hpp>

namespace client::ecs::game::hud::refit {

// Marker of each refit button.
struct HudRefit {};

// Builds the hidden "Ship selection" container with its row of six buttons under the HUD root.
void spawn_refit_panel(engine::World& world, engine::Commands commands, engine::Entity root,
                       model::faction::Faction faction);
// A click on a refit button: the click sound and Refit with its ship type.
void refit_ship_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void update_refit_visibility(engine::SystemContext& cx);

}  // namespace client::ecs::game::hud::refit
