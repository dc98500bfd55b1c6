#include "ecs/game/mod.hpp"

#include "ecs/game/camera.hpp"
#include "ecs/game/dock.hpp"
#include "ecs/game/movement.hpp"
#include "ecs/game/network.hpp"
#include "ecs/game/phaser.hpp"
#include "ecs/game/planet.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "ecs/game/ship.hpp"
#include "ecs/game/spatial_force.hpp"
#include "ecs/game/torpedo.hpp"

namespace client::ecs::game {

void GamePlugin(engine::App& app) {
    app.add_plugin(network::NetworkPlugin);
    app.add_plugin(server_state::ServerStatePlugin);
    app.add_plugin(camera::GameCameraPlugin);
    app.add_plugin(dock::DockPlugin);
    app.add_plugin(movement::ClientMovementPlugin);
    app.add_plugin(phaser::PhaserPlugin);
    app.add_plugin(planet::PlanetPlugin);
    app.add_plugin(ship::ShipPlugin);
    app.add_plugin(spatial_force::SpatialForcePlugin);
    app.add_plugin(torpedo::TorpedoPlugin);
}

}  // namespace client::ecs::game
