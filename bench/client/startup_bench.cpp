// Wall time from building the client to its first interactive state, with the full asset pack
// from the folder and from the zip archive, in an offscreen SDL window with the null audio device.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <engine/core/state.hpp>
#include <filesystem>

#include "game_state.hpp"
#include "lib.hpp"

namespace {

void startup(benchmark::State& state, const char* format, const char* path) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("KELVA_ASSETS_FORMAT", format, 1);
    ::setenv("KELVA_ASSETS_PATH", path, 1);
    const auto home = std::filesystem::temp_directory_path() / "kelva-bench-home";
    ::setenv("HOME", home.c_str(), 1);
    client::Backends backends;
    backends.window = engine::sdl_window_backend();
    backends.audio = engine::AudioPlugin::Device::Null;
    for (auto _ : state) {
        auto built = client::build_app(std::nullopt, backends);
        auto& app = *std::get<std::unique_ptr<engine::App>>(built);
        using client::game_state::GameState;
        auto last = std::chrono::steady_clock::now();
        int frames = 0;
        while (app.world().resource<engine::State<GameState>>().current != GameState::PreAuthentication &&
               frames < 100000) {
            const auto now = std::chrono::steady_clock::now();
            app.update(std::chrono::duration_cast<engine::Duration>(now - last));
            last = now;
            ++frames;
        }
        state.counters["frames"] = frames;
        state.PauseTiming();
        std::get<std::unique_ptr<engine::App>>(built).reset();
        state.ResumeTiming();
    }
}

void BM_StartupFolder(benchmark::State& state) {
    startup(state, "folder", KELVA_ASSET_ROOT);
}
void BM_StartupZip(benchmark::State& state) {
    startup(state, "zip", KELVA_ASSET_ZIP);
}

BENCHMARK(BM_StartupFolder)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StartupZip)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
