// A headless game frame with the HUD gauges, a 32-player team list, the controls and a lock: the
// whole frame, the controls, HUD and lock systems on their own, and the team list when nothing changed.

#include <benchmark/benchmark.h>

#include <engine/core/system.hpp>
#include <engine/render/gizmos.hpp>

#include "control_world.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/hud/refit.hpp"
#include "ecs/game/hud/shipstatus_display.hpp"
#include "ecs/game/hud/teamlist.hpp"
#include "ecs/game/lock.hpp"

namespace {

using namespace game_controls_test;
namespace sd = client::ecs::game::hud::shipstatus_display;
namespace tl = client::ecs::game::hud::teamlist;
namespace ctl = client::ecs::game::control;
namespace lk = client::ecs::game::lock;

void fill(ControlWorld& g) {
    const Faction teams[] = {Faction::Team1, Faction::Team2, Faction::Team3, Faction::Team4};
    for (std::uint32_t i = 0; i < 31; ++i) {
        const Entity u = g.user(100 + i, teams[i % 4], "pilot number " + std::to_string(i));
        g.world().insert(u, model::combat::TotalKillCount{10 * i}, model::combat::TotalLossCount{i});
        g.world().spawn(model::Link{u}, static_cast<ShipType>(i % 6), model::combat::KillCount{0.5f * i},
                        model::Armies{static_cast<std::uint8_t>(i % 5)});
    }
    namespace c = client::components;
    g.world().insert(g.own_ship, c::ShieldPercent{64}, c::HullPercent{73}, c::EnergyPercent{50},
                     c::PhaserHeatPercent{28}, c::TorpedoHeatPercent{60}, c::EngineHeatPercent{95},
                     c::VelocityPercent{40});
    g.set_ship(Position{0, 0}, 0.0f, 3.0f);
    g.set_lock(g.planet(900, "Earth", 0, Faction::Team1, Position{20000, 30000}));
    g.cursor(Vec2{700, 300});
    g.frames(10);
}

void headless_frame(benchmark::State& state) {
    ControlWorld g;
    if (!g.app || g.state() != GameState::Game) {
        state.SkipWithError("the client did not reach the game");
        return;
    }
    fill(g);
    for (auto _ : state) {
        g.app->update_secs(1.0 / 60.0);
        g.sent().clear();
    }
}

// The systems of the controls, the HUD and the lock, one run each per iteration.
void hud_and_control_systems(benchmark::State& state) {
    ControlWorld g;
    if (!g.app || g.state() != GameState::Game) {
        state.SkipWithError("the client did not reach the game");
        return;
    }
    fill(g);
    using Fn = void (*)(engine::SystemContext&);
    const Fn systems[] = {ctl::handle_click,
                          ctl::handle_scroll_speed,
                          ctl::forget_stale_request,
                          ctl::handle,
                          sd::on_resize_ring,
                          tl::update_team_list_content,
                          tl::update_team_list_visibility,
                          tl::scroll_team_list,
                          client::ecs::game::hud::refit::update_refit_visibility,
                          sd::update_shield,
                          sd::update_hull,
                          sd::update_reactor_heat,
                          sd::update_phaser_heat,
                          sd::update_torpedo_heat,
                          sd::update_speed,
                          sd::update_energy,
                          lk::handle_lock_input,
                          lk::update_lock,
                          lk::draw_lock_curve};
    std::vector<engine::detail::SystemState> states(std::size(systems));
    auto& w = g.world();
    for (auto _ : state) {
        for (std::size_t i = 0; i < std::size(systems); ++i) engine::run_system(w, states[i], systems[i]);
        w.resource_mut<engine::GizmoStore>()->clear_lines();
    }
}

void team_list_unchanged(benchmark::State& state) {
    ControlWorld g;
    if (!g.app || g.state() != GameState::Game) {
        state.SkipWithError("the client did not reach the game");
        return;
    }
    fill(g);
    engine::detail::SystemState s;
    auto& w = g.world();
    engine::run_system(w, s, tl::update_team_list_content);
    for (auto _ : state) engine::run_system(w, s, tl::update_team_list_content);
}

}  // namespace

BENCHMARK(headless_frame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(hud_and_control_systems)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(team_list_unchanged)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
