#include <gtest/gtest.h>

#include <vector>

#include "engine/core.hpp"

using namespace engine;
using namespace std::chrono_literals;

TEST(Timer, OnceFinishesInTheFirstAdvanceReachingItsDuration) {
    struct Case {
        const char* name;
        std::vector<Duration> ticks;
        std::vector<bool> just;  // just_finished after each tick
    };
    std::vector<Case> cases = {
        {"exact", {1s, 1s, 1s, 1s}, {false, false, true, false}},
        {"overshoot", {2500ms, 600ms, 1s}, {false, true, false}},
        {"one big step", {5s}, {true}},
        {"zero ticks", {0ms, 3s, 0ms}, {false, true, false}},
    };
    for (const auto& c : cases) {
        // The timer clamps at its duration: in the overshoot row 2500 ms + 600 ms = 3100 ms, yet
        // elapsed() must read 3 s. Later ticks leave finished() true but just_finished() false.
        Timer t(3s, TimerMode::Once);
        for (std::size_t i = 0; i < c.ticks.size(); ++i) {
            t.tick(c.ticks[i]);
            EXPECT_EQ(t.just_finished(), c.just[i]) << c.name << " tick " << i;
        }
        EXPECT_TRUE(t.finished()) << c.name;
        EXPECT_EQ(t.elapsed(), 3s) << c.name;
        EXPECT_FLOAT_EQ(t.fraction(), 1.0f);
    }
}

TEST(Timer, RepeatingWrapsAndCountsPasses) {
    // f32 seconds convert exactly, then round to the nearest nanosecond (0.05f is 0.050000000745 s).
    EXPECT_EQ(Timer::from_seconds(0.05f, TimerMode::Repeating).duration(), 50000001ns);
    EXPECT_EQ(Timer::from_seconds(3.0f, TimerMode::Once).duration(), 3s);
    Timer t(50ms, TimerMode::Repeating);
    t.tick(30ms);
    EXPECT_FALSE(t.just_finished());
    EXPECT_FALSE(t.finished());
    t.tick(30ms);
    EXPECT_TRUE(t.just_finished());
    EXPECT_TRUE(t.finished());
    EXPECT_EQ(t.times_finished_this_tick(), 1u);
    EXPECT_EQ(t.elapsed(), 10ms);
    // 10 ms left over from the previous wrap plus 145 ms is 155 ms, which is three passes of 50 ms
    // and a remainder of 5 ms.
    t.tick(145ms);
    EXPECT_EQ(t.times_finished_this_tick(), 3u);
    EXPECT_EQ(t.elapsed(), 5ms);
    t.tick(1ms);
    EXPECT_FALSE(t.finished());  // repeating: finished only in the advance that wrapped
}

TEST(Timer, PauseResetAndZeroDuration) {
    Timer t(1s, TimerMode::Once);
    t.pause();
    t.tick(2s);
    EXPECT_FALSE(t.finished());
    t.unpause();
    t.tick(500ms);
    EXPECT_EQ(t.remaining(), 500ms);
    t.reset();
    EXPECT_EQ(t.elapsed(), 0ms);
    EXPECT_FALSE(t.finished());

    // With a duration of zero there is no pass length to divide by; a tick must report exactly one
    // finish.
    Timer zero(0ms, TimerMode::Repeating);
    zero.tick(0ms);
    EXPECT_TRUE(zero.just_finished());
    EXPECT_EQ(zero.times_finished_this_tick(), 1u);
}

TEST(Timer, ThreeSecondTimerFiresInTheFrameWhoseGameTimeReachesThreeSeconds) {
    App app;
    app.insert_resource(Timer(3s, TimerMode::Once));
    int fired_frame = 0;
    app.add_system(Phase::Update, [&](SystemContext& cx) {
        auto timer = cx.resource_mut<Timer>();
        if (timer->tick(cx.resource<Time<>>().delta()).just_finished())
            fired_frame = static_cast<int>(cx.world().resource<Time<Virtual>>().elapsed() / 100ms);
    });
    // 0.1 s frames: the 30th frame brings game time to exactly 3 s.
    for (int i = 0; i < 40; ++i) app.update(100ms);
    EXPECT_EQ(fired_frame, 30);
}

TEST(Clocks, DurationConversions) {
    EXPECT_EQ(duration_from_secs(1.0 / 64), 15625us);
    EXPECT_EQ(duration_from_secs(-1), 0ns);
    EXPECT_EQ(duration_from_secs(1.5e-9), 2ns);  // rounds to nearest
    EXPECT_FLOAT_EQ(as_secs_f32(250ms), 0.25f);
    EXPECT_DOUBLE_EQ(as_secs_f64(1500ms), 1.5);

    Time<Virtual> game;
    // The default cap on one step is 250 ms: 100 ms passes whole, 2 s is cut to 250 ms, and
    // elapsed() sums the cut steps to 350 ms.
    game.advance_with_real(100ms);
    game.advance_with_real(2s);
    EXPECT_EQ(game.delta(), 250ms);
    EXPECT_EQ(game.elapsed(), 350ms);
    game.set_max_delta(1s);
    game.advance_with_real(2s);
    EXPECT_EQ(game.delta(), 1s);
}
