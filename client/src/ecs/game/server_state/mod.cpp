#include "ecs/game/server_state/mod.hpp"

#include <algorithm>
#include <cmath>
#include <engine/core/log.hpp>

namespace client::ecs::game::server_state {

model::moving::Position sync_server_position(model::moving::Position local, model::moving::Position server,
                                             float speed) {
    const float d = std::hypot(local.x - server.x, local.y - server.y);
    if (d < speed * 100.0f) {
        const float t = std::clamp(speed * 0.2f, 0.01f, 0.2f);
        return {local.x * (1.0f - t) + server.x * t, local.y * (1.0f - t) + server.y * t};
    }
    if (local == server) return server;
    engine::log::debug("syncing server position");
    return server;
}

void ServerStatePlugin(engine::App& app) {
    app.add_systems<handle_server_state_users, handle_server_state_ships, handle_server_state_torpedos,
                    handle_server_state_phaser, handle_server_state_planets, handle_server_state_spatial_force>(
        engine::Phase::PreUpdate);
}

}  // namespace client::ecs::game::server_state
