// One client frame in Game with the full world: 32 players, 64 ships, 256 torpedoes, 40 planets and
// 50 phasers, the own ship with its HUD gauges, the team list. Before each frame the server-state
// caches are refilled with the next server tick's messages, decoded from their wire form as the
// drain decodes them, and the whole App::update runs: reconcilers, every feature, layout, render
// extraction. Headless (null backend), and in an offscreen SDL window drawn by the GL backend (Mesa
// llvmpipe on CI machines, which draws on threads of its own: compare the wall times).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <engine/core/log.hpp>
#include <engine/ui/text.hpp>
#include <packets/server_packets.hpp>

#include "app/game_view/game_world.hpp"
#include "common/server_world.hpp"
#include "ecs/game/hud/mod.hpp"
#include "ecs/game/network.hpp"
#include "resources.hpp"

namespace {

using namespace game_view_test;
namespace sp = packets::server_packets;
using client::resources::ServerState;

// Server ticks played in a loop (4 s at 60 Hz); the world jumps back to tick 0 after the last.
constexpr std::uint32_t kTicks = 240;

// The server's side: each tick's messages in their wire form.
struct ServerFeed {
    std::vector<std::vector<packets::Bytes>> ticks;
    std::size_t next = 0;
    bool players_only = false;
};

ServerFeed make_feed() {
    ServerFeed feed;
    for (std::uint32_t t = 0; t < kTicks; ++t) {
        auto& wire = feed.ticks.emplace_back();
        for (const auto& p : bench_common::server_frame(t)) wire.push_back(sp::encode(p));
    }
    return feed;
}

// First in the frame: the caches hold what arrived since the last frame, as the drain leaves them.
void receive_tick(engine::SystemContext& cx) {
    auto& feed = cx.resource_mut<ServerFeed>().get();
    auto& caches = cx.resource_mut<ServerState>().get();
    caches.clear();
    for (const auto& bytes : feed.ticks[feed.next]) {
        auto decoded = sp::decode(bytes);
        if (!decoded) continue;
        if (feed.players_only && !std::holds_alternative<sp::Player>(decoded.value())) continue;
        client::ecs::game::network::cache_server_message(caches, decoded.value());
    }
    feed.next = (feed.next + 1) % feed.ticks.size();
}

template <class... Filter>
std::size_t count(engine::World& w) {
    return w.query<Entity>(engine::With<Filter>{}...).count();
}

// The reason the world is not the full one, or empty.
std::string check_world(GameWorld& g) {
    auto& w = g.world();
    if (g.state() != GameState::Game) return "not in Game";
    if (count<model::user::Username>(w) != bench_common::kPlayers) return "players missing";
    if (count<model::ship::ShipType, model::Link>(w) != bench_common::kShips) return "ships missing";
    if (count<model::torpedo::Torpedo>(w) != bench_common::kTorpedoes) return "torpedoes missing";
    if (count<model::universe::Planet>(w) != bench_common::kPlanets) return "planets missing";
    if (count<client::components::Phaser>(w) != bench_common::kPhasers) return "phasers missing";
    if (count<client::components::OwnShipEntity>(w) != 1) return "no own ship";
    if (count<client::ecs::game::hud::HudElement>(w) == 0) return "no HUD";
    const auto& map = w.resource<client::ecs::game::hud::TeamListGridMap>();
    const auto cell = map.cells.find({bench_common::kPlayers - 1, 3});
    if (cell == map.cells.end() || w.get<engine::ui::Text>(cell->second)->text.empty()) return "team list not filled";
    return {};
}

void frame(benchmark::State& state, bool window) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::optional<client::Backends> backends;
    if (window) {
        backends = client::Backends{};
        backends->window = engine::sdl_window_backend();
        backends->audio = engine::AudioPlugin::Device::Null;
    }
    GameWorld g(backends);
    if (!g.app || g.state() != GameState::Game) {
        state.SkipWithError("the client did not reach Game");
        return;
    }
    g.app->insert_resource(make_feed());
    g.app->add_system<receive_tick>(engine::Phase::First);
    // The players first, so that the own user exists when Game is entered again and builds the HUD,
    // as on the road from the ship choice.
    g.world().resource_mut<ServerFeed>()->players_only = true;
    g.frames(2);
    g.world().resource_mut<ServerFeed>()->players_only = false;
    g.enter(GameState::Game);
    g.frames(30);
    if (const std::string why = check_world(g); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::log::set_level(engine::log::Level::Warn);
    for (auto _ : state) g.app->update_secs(1.0 / 60.0);
    engine::log::set_level(engine::log::Level::Info);
    if (const std::string why = check_world(g); !why.empty()) state.SkipWithError(why.c_str());
}

void headless_frame(benchmark::State& state) {
    frame(state, false);
}
void window_frame(benchmark::State& state) {
    frame(state, true);
}

}  // namespace

BENCHMARK(headless_frame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(window_frame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
