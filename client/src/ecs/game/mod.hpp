#pragma once
// The in-game feature: the connection and mirrored world, the view, controls and HUD.

#include <engine/core/app.hpp>

namespace client::ecs::game {

// Adds NetworkPlugin and ServerStatePlugin, then the in-game features.
class GamePlugin : public engine::Plugin {
public:
    void build(engine::App& app) override;
};

}  // namespace client::ecs::game
