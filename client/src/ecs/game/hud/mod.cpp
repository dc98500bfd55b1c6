#include "ecs/game/hud/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/window/window.hpp>
#include <model/faction.hpp>
#include <vector>

#include "components.hpp"
#include "ecs/game/hud/refit.hpp"
#include "ecs/game/hud/shipstatus_display.hpp"
#include "ecs/game/hud/teamlist.hpp"
#include "game_state.hpp"
#include "ui/mod.hpp"

namespace client::ecs::game::hud {

using game_state::GameState;

void spawn_ui(engine::SystemContext& cx) {
    engine::log::info("Spawning game HUD");
    auto own = cx.query<const model::faction::Faction>(engine::With<components::OwnUserEntity>{}).single();
    if (!own) return;
    const model::faction::Faction faction = std::get<0>(*own);
    auto commands = cx.commands();
    auto root =
        ::client::ui::spawn_bundle(commands, ::client::ui::ui_layout(engine::ui::FlexDirection::Column), HudElement{});
    refit::spawn_refit_panel(cx.world(), commands, root.id(), faction);
    teamlist::spawn_team_list(cx.world(), commands, root.id());
    auto window = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    if (!window) return;
    shipstatus_display::spawn_ship_status(cx.world(), commands,
                                          static_cast<float>(std::get<0>(*window).physical_height()));
}

void despawn_ui(engine::SystemContext& cx) {
    std::vector<engine::Entity> doomed;
    for (auto [e] : cx.query<engine::Entity>(engine::With<HudElement>{})) doomed.push_back(e);
    auto commands = cx.commands();
    for (const engine::Entity e : doomed) commands.despawn(e);
}

void HudPlugin::build(engine::App& app) {
    namespace sd = shipstatus_display;
    app.init_resource<TeamListGridMap>();
    app.on_enter(GameState::Game, spawn_ui, "spawn_ui");
    app.on_exit(GameState::Game, despawn_ui, "despawn_ui");
    const auto in_game = [] { return game_state::run_in_game_state(GameState::Game); };
    app.add_system(engine::Phase::Update, sd::on_resize_ring, "on_resize_ring").run_if(in_game());
    app.add_system(engine::Phase::Update, teamlist::update_team_list_content, "update_team_list_content")
        .run_if(in_game());
    app.add_system(engine::Phase::Update, teamlist::update_team_list_visibility, "update_team_list_visibility")
        .run_if(in_game());
    app.add_system(engine::Phase::Update, teamlist::scroll_team_list, "scroll_team_list").run_if(in_game());
    app.add_system(engine::Phase::Update, refit::update_refit_visibility, "update_refit_visibility").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_shield, "update_shield").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_hull, "update_hull").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_reactor_heat, "update_reactor_heat").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_phaser_heat, "update_phaser_heat").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_torpedo_heat, "update_torpedo_heat").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_speed, "update_speed").run_if(in_game());
    app.add_system(engine::Phase::Update, sd::update_energy, "update_energy").run_if(in_game());
}

}  // namespace client::ecs::game::hud
