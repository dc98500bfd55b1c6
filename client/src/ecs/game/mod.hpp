#pragma once
// The in-game feature: the connection and mirrored world, the view, controls and HUD.

#include <engine/core/app.hpp>

namespace client::ecs::game {

// Adds NetworkPlugin and ServerStatePlugin, then the in-game features.
void GamePlugin(engine::App& app);

}  // namespace client::ecs::game
