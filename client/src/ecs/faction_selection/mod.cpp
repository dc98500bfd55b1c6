#include "ecs/faction_selection/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>
#include <model/reflect.hpp>

#include "components.hpp"
#include "ecs/faction_selection/ui.hpp"
#include "ecs/game/network.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs::faction_selection {

using game_state::GameState;
using model::faction::Faction;

void request_faction(engine::SystemContext& cx) {
    const auto* selected = cx.get_resource<resources::SelectedTeam>();
    if (selected == nullptr) return;
    engine::log::info("Trying to join team!");
    cx.write(game::network::ClientPackets{packets::client_packets::JoinTeam{selected->faction}});
    cx.commands().insert_resource(
        FactionSelectionRequestTimer{engine::Timer::from_seconds(JOIN_TIMEOUT_SECS, engine::TimerMode::Once)});
    engine::set_next_state(cx.world(), GameState::AwaitJoin);
}

void await_join(engine::SystemContext& cx) {
    const auto* selected = cx.get_resource<resources::SelectedTeam>();
    auto own = cx.query<const Faction>(engine::With<components::OwnUserEntity>{}).single();
    if (own && selected != nullptr && std::get<0>(*own) == selected->faction) {
        engine::log::info("Joined {}", model::reflect::variant_name(selected->faction));
        cx.commands().remove_resource<FactionSelectionRequestTimer>();
        cx.commands().remove_resource<resources::SelectedTeam>();
        engine::set_next_state(cx.world(), GameState::ShipSelection);
        return;
    }
    auto timer = cx.get_resource_mut<FactionSelectionRequestTimer>();
    if (!timer) return;
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    if (!timer.read().timer.finished()) return;
    if (auto buffer = cx.get_resource_mut<resources::MessageBuffer>()) {
        resources::push_message(
            *buffer, resources::Message{"Joining the team timed out, choose a faction again.", Faction::Unknown,
                                        cx.resource<engine::Time<engine::Real>>().elapsed_secs_f64()});
    }
    engine::set_next_state(cx.world(), GameState::FactionSelection);
    cx.commands().remove_resource<FactionSelectionRequestTimer>();
    cx.commands().remove_resource<resources::SelectedTeam>();
}

void FactionPlugin(engine::App& app) {
    using engine::Phase;
    app.on_enter<ui::spawn_ui>(GameState::FactionSelection);
    app.on_exit<ui::despawn_ui>(GameState::FactionSelection);
    // Requests and waits act only while connected, so a loss's fallback is never overridden.
    app.add_system<request_faction>(Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::FactionSelected) && game::network::connected_to_game_server());
    app.add_system<await_join>(Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::AwaitJoin) && game::network::connected_to_game_server());
    app.add_system<ui::update_team_counts>(Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::FactionSelection));
}

}  // namespace client::ecs::faction_selection
