#pragma once
// The team screen: four team buttons with their player counts, and Back.

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <model/faction.hpp>
#include <string>

namespace client::ecs::faction_selection::ui {

// Root of the team screen.
struct FactionSelectUi {};
// A team's image button.
struct TeamButton {
    model::faction::Faction faction = model::faction::Faction::Team1;
};
// A team's player-count label.
struct TeamCountLabel {
    model::faction::Faction faction = model::faction::Faction::Team1;
};

// "Humans", "Gliesenians", "Trappists", "Waspians" for Team1 to Team4.
std::string team_label(model::faction::Faction faction);
// "1 player", else "<n> players".
std::string player_count_text(std::size_t n);

// Entering FactionSelection.
void spawn_ui(engine::SystemContext& cx);
// Leaving FactionSelection.
void despawn_ui(engine::SystemContext& cx);
// Every frame in FactionSelection: the player counts of the four teams.
void update_team_counts(engine::SystemContext& cx);
// A click on a team button.
void faction_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);

}  // namespace client::ecs::faction_selection::ui
