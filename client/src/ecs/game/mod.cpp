#include "ecs/game/mod.hpp"

#include "ecs/game/network.hpp"
#include "ecs/game/server_state/mod.hpp"

namespace client::ecs::game {

void GamePlugin(engine::App& app) {
    app.add_plugin(network::NetworkPlugin);
    app.add_plugin(server_state::ServerStatePlugin);
}

}  // namespace client::ecs::game
