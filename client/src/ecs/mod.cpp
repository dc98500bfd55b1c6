#include "ecs/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>

#include "ecs/animation.hpp"
#include "ecs/assets.hpp"
#include "ecs/audio.hpp"
#include "ecs/camera.hpp"
#include "ecs/faction_selection/mod.hpp"
#include "ecs/game/mod.hpp"
#include "ecs/input.hpp"
#include "ecs/lobby/mod.hpp"
#include "ecs/login/mod.hpp"
#include "ecs/messages.hpp"
#include "ecs/music.hpp"
#include "ecs/perf_indicator.hpp"
#include "ecs/settings.hpp"
#include "ecs/ship_selection/mod.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs {

using game_state::GameState;
using resources::SwitchGameStateTimer;

void switch_game_state(engine::SystemContext& cx) {
    auto pending = cx.get_resource_mut<SwitchGameStateTimer>();
    if (!pending) return;
    const auto delta = cx.resource<engine::Time<>>().delta();
    pending->timer.tick(delta);
    // A timer that ran out before it was inserted switches too.
    if (!pending.read().timer.finished()) return;
    const GameState target = pending.read().state;
    engine::log::info("Game state timer, switching to {}", game_state::name(target));
    cx.commands().remove_resource<SwitchGameStateTimer>();
    engine::set_next_state(cx.world(), target);
}

void ClientPlugin(engine::App& app) {
    app.add_plugin(assets::AssetLoadPlugin);
    app.add_plugin(animation::AnimationPlugin);
    app.add_plugin(audio::AudioVolumePlugin);
    app.add_plugin(perf_indicator::PerformanceIndicatorPlugin);
    app.add_plugin(input::InputPlugin);
    app.add_plugin(music::MusicPlugin);
    app.add_plugin(settings::SettingsPlugin);
    app.add_plugin(login::LoginPlugin);
    app.add_plugin(lobby::LobbyPlugin);
    app.add_plugin(faction_selection::FactionPlugin);
    app.add_plugin(messages::MessagesPlugin);
    app.add_plugin(ship_selection::ShipSelectionPlugin);
    app.add_plugin(game::GamePlugin);
    app.add_system<camera::spawn_ui_camera>(engine::Phase::Startup);
    app.add_system<switch_game_state>(engine::Phase::Update).run_if(engine::resource_exists<SwitchGameStateTimer>());
}

}  // namespace client::ecs
