#pragma once
// The umbrella plugin of the client's features and the delayed state switch.

#include <engine/core/app.hpp>

namespace client::ecs {

// Adds the client's feature plugins, the UI camera and the delayed state switch.
void ClientPlugin(engine::App& app);

// Update phase, while SwitchGameStateTimer exists: advances its timer by the game time; when it
// finishes, logs "Game state timer, switching to <state>", removes the resource and requests the state.
void switch_game_state(engine::SystemContext& cx);

}  // namespace client::ecs
