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

void HudPlugin(engine::App& app) {
    namespace sd = shipstatus_display;
    namespace tl = teamlist;
    app.init_resource<TeamListGridMap>();
    app.on_enter<spawn_ui>(GameState::Game);
    app.on_exit<despawn_ui>(GameState::Game);
    app.add_systems<sd::on_resize_ring, tl::update_team_list_content, tl::update_team_list_visibility,
                    tl::scroll_team_list, refit::update_refit_visibility, sd::update_shield, sd::update_hull,
                    sd::update_reactor_heat, sd::update_phaser_heat, sd::update_torpedo_heat, sd::update_speed,
                    sd::update_energy>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::hud
