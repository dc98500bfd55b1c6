// One server frame of 32 players, 64 ships, 256 torpedoes, 40 planets and 50 phasers: decoded and cached, then
// reconciled into the world through the real systems, commands applied.
#include <benchmark/benchmark.h>

#include <engine/core/app.hpp>
#include <engine/core/log.hpp>
#include <packets/server_packets.hpp>

#include "ecs/game/network.hpp"
#include "ecs/game/server_state/mod.hpp"
#include "resources.hpp"

namespace {

namespace sp = packets::server_packets;
using client::resources::ServerState;

constexpr std::uint32_t kPlayers = 32, kShips = 64, kTorpedoes = 256, kPlanets = 40, kPhasers = 50;

std::vector<sp::ServerPackets> server_frame() {
    std::vector<sp::ServerPackets> out;
    for (std::uint32_t i = 0; i < kPlayers; ++i) {
        out.push_back(sp::Player{1, {1 + i, "player" + std::to_string(i), static_cast<sp::Faction>(1 + i % 4)}, i, i});
    }
    for (std::uint32_t i = 0; i < kShips; ++i) {
        const float x = static_cast<float>(i) * 100.0f;
        if (i == 0) {
            sp::OwnShip s;
            s.id = 1000;
            s.user_id = 1;
            s.position = {x, 0};
            s.velocity = 2;
            out.push_back(s);
            continue;
        }
        sp::OtherShip s;
        s.id = 1000 + i;
        s.user_id = 1 + i % kPlayers;
        s.shiptype = static_cast<sp::ShipType>(i % 6);
        s.position = {x, 50};
        s.velocity = 3;
        out.push_back(s);
    }
    for (std::uint32_t i = 0; i < kTorpedoes; ++i) {
        out.push_back(sp::Torpedo{2000 + i,
                                  3000,
                                  sp::TorpedoStatus::Armed,
                                  sp::Faction::Team1,
                                  1000 + i % kShips,
                                  {static_cast<float>(i), 7},
                                  90,
                                  12,
                                  i % 5 == 0});
    }
    for (std::uint32_t i = 0; i < kPlanets; ++i) {
        out.push_back(sp::Planet{
            3000 + i, {static_cast<float>(i) * 1000.0f, 3}, 0x01, sp::Faction::Team2, 5, "Planet" + std::to_string(i)});
    }
    for (std::uint32_t i = 0; i < kPhasers; ++i) {
        out.push_back(sp::Phaser{4000 + i, 800, {static_cast<float>(i), 9}, 1000 + i % kShips});
    }
    return out;
}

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
