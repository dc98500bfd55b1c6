#pragma once
// The in-game HUD: the screen-overlay part (team list and refit panel) and the ship-status gauges.
// Built on entering Game when the own user is known, despawned on leaving it.

#include <cstddef>
#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <unordered_map>
#include <utility>

namespace client::ecs::game::hud {

// Marker of every HUD root: the overlay root node and the gauge group.
struct HudElement {};

struct GridCellHash {
    std::size_t operator()(const std::pair<std::size_t, std::size_t>& cell) const {
        return cell.first * 31u + cell.second;
    }
};

// The team-list cell label at each (row, column); filled when the team list is spawned.
struct TeamListGridMap {
    std::unordered_map<std::pair<std::size_t, std::size_t>, engine::Entity, GridCellHash> cells;
};

// On entering Game: the overlay root with the refit panel and the team list, then the gauges.
void spawn_ui(engine::SystemContext& cx);
// On leaving Game: every HudElement with its descendants.
void despawn_ui(engine::SystemContext& cx);

void HudPlugin(engine::App& app);

}  // namespace client::ecs::game::hud
