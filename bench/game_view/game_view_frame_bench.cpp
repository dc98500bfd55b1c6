// One frame of the game view with 64 ships, 256 torpedoes, 40 planets, 50 phasers and 8 beams:
// the view's systems, the rest of the client's frame and render extraction. Headless (null
// backend) and in an offscreen SDL window drawn by the GL backend (Mesa on CI machines).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "app/game_view/game_world.hpp"

namespace {

using namespace game_view_test;

void fill(GameWorld& g) {
    const Faction teams[] = {Faction::Team1, Faction::Team2, Faction::Team3, Faction::Team4};
    std::vector<Entity> users;
    for (std::uint32_t i = 0; i < 64; ++i) users.push_back(g.user(1000 + i, teams[i % 4]));
    for (std::uint32_t i = 0; i < 64; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        const Position at{std::cos(a) * 200.0f * static_cast<float>(i), std::sin(a) * 200.0f * static_cast<float>(i)};
        const std::uint16_t status = ShipStatusSet::SHIELDS_UP | (i < 8 ? ShipStatusSet::SPATIAL_FORCE_ACTIVE : 0) |
                                     (i % 7 == 0 ? ShipStatusSet::REPAIRING : 0);
        g.ship(i + 1, users[i], teams[i % 4], at, static_cast<float>(i * 17 % 360), static_cast<ShipType>(i % 6),
               i == 0, status);
    }
    for (std::uint32_t i = 0; i < 40; ++i) {
        g.planet(2000 + i, "Planet " + std::to_string(i), static_cast<std::uint8_t>(i), teams[i % 4],
                 {-45000.0f + 2300.0f * static_cast<float>(i), 30000.0f * std::sin(static_cast<float>(i))});
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        g.torpedo(3000 + i, teams[i % 4], {-8000.0f + 60.0f * static_cast<float>(i), 2000.0f * std::sin(i * 0.1f)},
                  static_cast<float>(i % 360));
    }
    for (std::uint32_t i = 0; i < 50; ++i) g.phaser(4000 + i, 1 + i % 64, {100.0f * i, -3000.0f});
    for (std::uint32_t i = 0; i < 8; ++i) g.beam(5000 + i, 1 + i, {500.0f * i, 4000.0f});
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
        state.SkipWithError("the client did not reach the game view");
        return;
    }
    fill(g);
    g.frames(10);
    for (auto _ : state) g.app->update_secs(1.0 / 60.0);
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
