#pragma once
// The game: the game-server connection, the mirrored world and the in-game view, controls and HUD.

#include <engine/core/app.hpp>

namespace client::ecs::game {

// Adds NetworkPlugin and ServerStatePlugin, then the in-game features.
void GamePlugin(engine::App& app);

}  // namespace client::ecs::game
