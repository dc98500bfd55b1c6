#include "ecs/ship_selection/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>

#include "components.hpp"
#include "ecs/game/network.hpp"
#include "ecs/ship_selection/ui.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs::ship_selection {

using game_state::GameState;

void request_ship(engine::SystemContext& cx) {
    const auto* selected = cx.get_resource<resources::SelectedShipType>();
    if (selected == nullptr) return;
    engine::log::info("Trying to refit!");
    cx.write(game::network::ClientPackets{packets::client_packets::Refit{selected->ship_type}});
    cx.commands().insert_resource(
        ShipSelectionRequestTimer{engine::Timer::from_seconds(LAUNCH_TIMEOUT_SECS, engine::TimerMode::Once)});
    engine::set_next_state(cx.world(), GameState::AwaitShip);
}

void await_ship(engine::SystemContext& cx) {
    if (cx.query<engine::Entity>(engine::With<components::OwnShipEntity>{}).count() == 1) {
        engine::set_next_state(cx.world(), GameState::Game);
        cx.commands().remove_resource<ShipSelectionRequestTimer>();
        cx.commands().remove_resource<resources::SelectedShipType>();
        return;
    }
    auto timer = cx.get_resource_mut<ShipSelectionRequestTimer>();
    if (!timer) return;
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    if (!timer.read().timer.finished()) return;
    engine::log::warn("Ship selection timeout");
    if (auto buffer = cx.get_resource_mut<resources::MessageBuffer>()) {
        resources::push_message(
            *buffer,
            resources::Message{"Launching the ship timed out, choose a ship again.", model::faction::Faction::Unknown,
                               cx.resource<engine::Time<engine::Real>>().elapsed_secs_f64()});
    }
    engine::set_next_state(cx.world(), GameState::ShipSelection);
    cx.commands().remove_resource<ShipSelectionRequestTimer>();
    cx.commands().remove_resource<resources::SelectedShipType>();
}

void ShipSelectionPlugin(engine::App& app) {
    using engine::Phase;
    app.on_enter<ui::spawn_ui>(GameState::ShipSelection);
    app.on_exit<ui::despawn_ui>(GameState::ShipSelection);
    // Requests and waits act only while connected, so a loss's fallback is never overridden.
    app.add_system<request_ship>(Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::ShipSelected) && game::network::connected_to_game_server());
    app.add_system<await_ship>(Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::AwaitShip) && game::network::connected_to_game_server());
}

}  // namespace client::ecs::ship_selection
