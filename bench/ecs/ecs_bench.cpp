// Query iteration over 1,000,000 entities with three components against the same update as a plain
// loop over arrays, and the cost of creating such entities. Run with the release preset:
//   cmake --preset release && cmake --build --preset release --target bench_ecs
//   build/release/bench/ecs/bench_ecs

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core.hpp"

namespace {

// Compares updating and creating entities in engine::World with the same arithmetic on plain
// arrays. The benchmarks come in pairs: a loop over separate vectors sets the baseline, and a
// query over a world filled with equal values shows what the engine adds. One pair does simple
// additions and multiplications, the other calls sine and cosine through the shared fly function.
// Two further benchmarks time spawning, into a new world and into one that is emptied between
// passes. Filling the data for the update benchmarks happens before their timed loops.
constexpr int kEntities = 1'000'000;
// One 64th of a second is 0.015625, a power of two that float holds exactly.
constexpr float kDt = 1.0f / 64.0f;

struct Position {
    float x, y;
};
struct Velocity {
    float x, y;
};
struct Acceleration {
    float x, y;
};

// Baseline for BM_QueryIteration, with one contiguous array per component and the same start
// values.
void BM_PlainLoop(benchmark::State& state) {
    std::vector<Position> pos(kEntities, Position{0, 0});
    std::vector<Velocity> vel(kEntities, Velocity{1, 1});
    std::vector<Acceleration> acc(kEntities, Acceleration{0.5f, -0.5f});
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) {
            // Velocity is updated before position, and the position uses the new value. In the
            // first pass vel.x becomes 1 + 0.5/64 = 1.0078125 and pos.x becomes about 0.015747.
            // BM_QueryIteration must keep this order to do the same work.
            vel[i].x += acc[i].x * kDt;
            vel[i].y += acc[i].y * kDt;
            pos[i].x += vel[i].x * kDt;
            pos[i].y += vel[i].y * kDt;
        }
        // Exposing the pointer and clobbering memory makes the compiler carry out the stores of
        // each pass instead of dropping or merging them.
        benchmark::DoNotOptimize(pos.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_QueryIteration(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kEntities; ++i) world.spawn(Position{0, 0}, Velocity{1, 1}, Acceleration{0.5f, -0.5f});
    for (auto _ : state) {
        // Each pass runs under a new change tick, as its writes are marked as changes.
        world.increment_change_tick();
        // Acceleration is requested as const, so only the two written components go through change
        // tracking.
        for (auto [p, v, a] : world.query<engine::Mut<Position>, engine::Mut<Velocity>, const Acceleration>()) {
            // Dereferencing once and keeping the reference marks each component one time per
            // entity, rather than at each field access.
            Velocity& vv = *v;  // marks changed
            Position& pp = *p;  // marks changed
            vv.x += a.x * kDt;
            vv.y += a.y * kDt;
            pp.x += vv.x * kDt;
            pp.y += vv.y * kDt;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// As BM_QueryIteration, with the read term as Ref: its added and changed ticks are loaded per item.
void BM_RefQueryIteration(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kEntities; ++i) world.spawn(Position{0, 0}, Velocity{1, 1}, Acceleration{0.5f, -0.5f});
    for (auto _ : state) {
        world.increment_change_tick();
        for (auto [p, v, a] : world.query<engine::Mut<Position>, engine::Mut<Velocity>, engine::Ref<Acceleration>>()) {
            if (!a.is_changed()) continue;
            Velocity& vv = *v;
            Position& pp = *p;
            vv.x += a->x * kDt;
            vv.y += a->y * kDt;
            pp.x += vv.x * kDt;
            pp.y += vv.y * kDt;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_Spawn(benchmark::State& state) {
    for (auto _ : state) {
        // Held by pointer so that it can be destroyed while the timer is paused; a plain local
        // would be destroyed after timing had resumed. Building the empty world is still measured.
        auto world = std::make_unique<engine::World>();
        for (int i = 0; i < kEntities; ++i) world->spawn(Position{0, 0}, Velocity{1, 1}, Acceleration{0.5f, -0.5f});
        benchmark::DoNotOptimize(world->entity_count());
        state.PauseTiming();
        world.reset();  // destruction not measured
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// The game's free-flight update: heading in degrees (0 = +y, clockwise), speed in units of 180/s.
struct Heading {
    float degrees;
};
struct Speed {
    float value;
};

// Converts degrees to radians and moves by speed * 180 / 64, or 2.8125 units per step at speed 1.
// Sine goes to x and cosine to y, so a heading of 90 moves that step along +x and leaves y almost
// unchanged.
inline void fly(Position& p, const Heading& h, const Speed& s) {
    float rad = h.degrees * 0.017453292f;
    float step = s.value * 180.0f * kDt;
    p.x += std::sin(rad) * step;
    p.y += std::cos(rad) * step;
}

void BM_FlightPlainLoop(benchmark::State& state) {
    std::vector<Position> pos(kEntities, Position{0, 0});
    std::vector<Heading> head(kEntities);
    std::vector<Speed> speed(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        // Headings run from 0 to 359 and speeds from 1 to 7, so the sine and cosine arguments vary
        // between neighbours. BM_FlightQuery spawns the same values.
        head[i].degrees = static_cast<float>(i % 360);
        speed[i].value = 1.0f + static_cast<float>(i % 7);
    }
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) fly(pos[i], head[i], speed[i]);
        benchmark::DoNotOptimize(pos.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

void BM_FlightQuery(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < kEntities; ++i)
        world.spawn(Position{0, 0}, Heading{static_cast<float>(i % 360)}, Speed{1.0f + static_cast<float>(i % 7)});
    for (auto _ : state) {
        world.increment_change_tick();
        for (auto [p, h, s] : world.query<engine::Mut<Position>, const Heading, const Speed>()) fly(*p, h, s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

// Creation into a world whose memory is already in use (despawned entities): no page faults.
void BM_SpawnIntoUsedWorld(benchmark::State& state) {
    // One world serves all passes. It is empty in the first pass, so the passes after it are the
    // ones that spawn into storage used before.
    engine::World world;
    for (auto _ : state) {
        // Despawning and flushing stay outside the measured time; both must finish before the
        // timer resumes, or the spawns would share it with the cleanup.
        state.PauseTiming();
        for (engine::Entity e : world.entities()) world.despawn(e);
        world.flush_commands();  // squeezes the storages
        state.ResumeTiming();
        for (int i = 0; i < kEntities; ++i) world.spawn(Position{0, 0}, Velocity{1, 1}, Acceleration{0.5f, -0.5f});
        benchmark::DoNotOptimize(world.entity_count());
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}

}  // namespace

BENCHMARK(BM_SpawnIntoUsedWorld)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FlightPlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlightQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefQueryIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spawn)->Unit(benchmark::kMillisecond)->Iterations(5);
