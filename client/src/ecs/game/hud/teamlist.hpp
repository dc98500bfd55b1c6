#pragma once
// The HUD team list: one row per known user (id, ship, rank, name, kills, armies, kills/losses) in
// the faction's colour, sorted by faction and id, scrollable with the wheel, switched by `teamlist`.

#include <cstddef>
#include <engine/core/commands.hpp>
#include <engine/core/mut.hpp>
#include <engine/core/system.hpp>
#include <engine/render/color.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <model/faction.hpp>
#include <model/ship.hpp>
#include <optional>
#include <string>

#include "ecs/game/hud/mod.hpp"

namespace client::ecs::game::hud::teamlist {

// Marker of every team-list entity (panel, header, header labels, rows area, cells).
struct HudTeamList {};
// Marker of the scrollable rows area.
struct TeamListScroll {};

inline constexpr std::size_t TEAM_LIST_ROWS = 50;
inline constexpr std::size_t TEAM_LIST_COLUMNS = 7;
// Scroll offset per wheel line, logical px.
inline constexpr float TEAM_LIST_LINE_STEP = 17.0f;

// The faction letter of the id column.
const char* faction_letter(model::faction::Faction faction);
// The ship column's class code ("SC", "DS", ...).
const char* ship_code(model::ship::ShipType type);

// Writable parts of one cell label.
struct TeamListCell {
    engine::Mut<engine::ui::Text> text;
    engine::Mut<engine::ui::TextColor> color;
    engine::Mut<engine::ui::Node> node;
};

// The cell label at (row, column); none, with a warning when the map lacks the entry.
std::optional<TeamListCell> find_team_list_cell(engine::World& world, const TeamListGridMap& map, std::size_t row,
                                                std::size_t column);

// Builds the team list under the HUD root and fills the grid map.
void spawn_team_list(engine::World& world, engine::Commands commands, engine::Entity root);

void update_team_list_content(engine::SystemContext& cx);
void update_team_list_visibility(engine::SystemContext& cx);
void scroll_team_list(engine::SystemContext& cx);

}  // namespace client::ecs::game::hud::teamlist
