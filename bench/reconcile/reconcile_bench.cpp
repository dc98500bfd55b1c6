// One server frame of 32 players, 64 ships, 256 torpedoes, 40 planets and 50 phasers: decoded and cached, then
// reconciled into the world through the real systems, commands applied.
#include <benchmark/benchmark.h>

#include <engine/core/app.hpp>
#include <engine/core/log.hpp>
#include <packets/server_packets.hpp>

#include "common/server_world.hpp"
#include "ecs/game/network.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace {

namespace sp = packets::server_packets;
using client::resources::ServerState;

using bench_common::server_frame;

// An app with the reconcilers and the frame's caches filled.
std::unique_ptr<engine::App> reconcile_app() {
    auto app = std::make_unique<engine::App>();
    app->add_plugin(client::ecs::game::server_state::ServerStatePlugin);
    app->insert_resource(client::resources::OwnId{});
    app->insert_resource(ServerState{});
    app->update_secs(1.0 / 60.0);  // start-up
    return app;
}

void fill(engine::App& app, bool players_only) {
    auto& caches = app.world().resource_mut<ServerState>().bypass_change_detection();
    caches.clear();
    for (const auto& p : server_frame()) {
        if (players_only && !std::holds_alternative<sp::Player>(p)) continue;
        client::ecs::game::network::cache_server_message(caches, p);
    }
}

// Every id known: the frame updates 442 entities in place.
void BM_ReconcileKnownIds(benchmark::State& state) {
    auto app = reconcile_app();
    fill(*app, false);
    app->update_secs(1.0 / 60.0);  // users
    app->update_secs(1.0 / 60.0);  // ships of the now known users
    for (auto _ : state) app->update_secs(1.0 / 60.0);
}
BENCHMARK(BM_ReconcileKnownIds)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every ship, torpedo, planet and phaser new (their users known, as a ship needs its user). The info lines of
// the 40 new planets go to the terminal in the client; BM_ReconcileNewIdsLogged keeps them, this one measures the
// reconcilers' own work.
void BM_ReconcileNewIds(benchmark::State& state) {
    engine::log::set_level(engine::log::Level::Warn);
    for (auto _ : state) {
        state.PauseTiming();
        auto app = reconcile_app();
        fill(*app, true);
        app->update_secs(1.0 / 60.0);
        fill(*app, false);
        state.ResumeTiming();
        app->update_secs(1.0 / 60.0);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReconcileNewIds)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReconcileNewIdsLogged(benchmark::State& state) {
    engine::log::set_level(engine::log::Level::Info);
    for (auto _ : state) {
        state.PauseTiming();
        auto app = reconcile_app();
        fill(*app, true);
        app->update_secs(1.0 / 60.0);
        fill(*app, false);
        state.ResumeTiming();
        app->update_secs(1.0 / 60.0);
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReconcileNewIdsLogged)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Decoding the frame's 442 transport messages and routing them into the caches.
void BM_DrainAndDecode(benchmark::State& state) {
    std::vector<packets::Bytes> wire;
    for (const auto& p : server_frame()) wire.push_back(sp::encode(p));
    ServerState caches;
    for (auto _ : state) {
        caches.clear();
        for (const auto& bytes : wire) {
            auto decoded = sp::decode(bytes);
            if (decoded) client::ecs::game::network::cache_server_message(caches, decoded.value());
        }
        benchmark::DoNotOptimize(caches.ships.size());
    }
}
BENCHMARK(BM_DrainAndDecode)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
