#pragma once
// The in-game feature: the connection and mirrored world, the view, controls and HUD.

#include <engine/core/app.hpp>

namespace client::ecs::game {

void GamePlugin(engine::App& app);

}  // namespace client::ecs::game
