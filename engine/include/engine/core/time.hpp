#pragma once
// Clocks: real time, game (virtual) time capped per frame, and fixed-step time with an accumulator.

#include <chrono>
#include <concepts>
#include <cstdint>

namespace engine {

// Durations are whole nanoseconds.
using Duration = std::chrono::nanoseconds;

// Seconds as a duration, rounded to the nearest nanosecond (negative and NaN give zero).
Duration duration_from_secs(double seconds);
// Seconds as a duration, from an f32 value.
Duration duration_from_secs_f32(float seconds);
// A duration in seconds, as f32.
float as_secs_f32(Duration d);
// A duration in seconds, as f64.
double as_secs_f64(Duration d);

// Clock contexts.
struct Real {};
struct Virtual {
    Duration max_delta = std::chrono::milliseconds(250);
};
struct Fixed {
    Duration timestep = std::chrono::microseconds(15625);  // 1/64 s
    Duration overstep{};
};
// The default context: game time during ordinary phases, fixed time during fixed steps.
struct Generic {};

// A clock resource: delta of the current frame (or fixed step) and total elapsed time.
template <class Ctx = Generic>
class Time {
public:
    // Time advanced by the latest frame or step.
    Duration delta() const { return delta_; }
    float delta_secs() const { return as_secs_f32(delta_); }
    double delta_secs_f64() const { return as_secs_f64(delta_); }
    // Total time advanced.
    Duration elapsed() const { return elapsed_; }
    float elapsed_secs() const { return as_secs_f32(elapsed_); }
    double elapsed_secs_f64() const { return as_secs_f64(elapsed_); }
    // Sets delta to `d` and adds it to elapsed.
    void advance_by(Duration d) {
        delta_ = d;
        elapsed_ += d;
    }
    // Sets delta and elapsed directly (used to mirror another clock).
    void set(Duration delta, Duration elapsed) {
        delta_ = delta;
        elapsed_ = elapsed;
    }
    // The clock's context data (max delta, step and accumulator).
    Ctx& context() { return ctx_; }
    const Ctx& context() const { return ctx_; }

    // Game clock: largest delta one frame may advance (default 0.25 s).
    Duration max_delta() const requires std::same_as<Ctx, Virtual> { return ctx_.max_delta; }
    void set_max_delta(Duration d) requires std::same_as<Ctx, Virtual> { ctx_.max_delta = d; }
    // Game clock: advances by the real delta capped at max_delta.
    void advance_with_real(Duration real) requires std::same_as<Ctx, Virtual> {
        advance_by(real < ctx_.max_delta ? real : ctx_.max_delta);
    }

    // Fixed clock: length of one step (default 1/64 s).
    Duration timestep() const requires std::same_as<Ctx, Fixed> { return ctx_.timestep; }
    // Fixed clock: sets the step; a zero step is refused (false).
    bool set_timestep(Duration d) requires std::same_as<Ctx, Fixed> {
        if (d <= Duration::zero()) return false;
        ctx_.timestep = d;
        return true;
    }
    // Fixed clock: sets the step in seconds.
    bool set_timestep_seconds(double s) requires std::same_as<Ctx, Fixed> {
        return set_timestep(duration_from_secs(s));
    }
    // Fixed clock: sets the step to 1/hz seconds.
    bool set_timestep_hz(double hz) requires std::same_as<Ctx, Fixed> {
        return hz > 0 && set_timestep_seconds(1.0 / hz);
    }
    // Fixed clock: game time accumulated but not yet spent on steps.
    Duration overstep() const requires std::same_as<Ctx, Fixed> { return ctx_.overstep; }
    // Fixed clock: overstep as a fraction of the step.
    float overstep_fraction() const requires std::same_as<Ctx, Fixed> {
        return static_cast<float>(static_cast<double>(ctx_.overstep.count()) /
                                  static_cast<double>(ctx_.timestep.count()));
    }
    // Fixed clock: adds game time to the accumulator.
    void accumulate(Duration d) requires std::same_as<Ctx, Fixed> { ctx_.overstep += d; }
    // Fixed clock: if a whole step is accumulated, spends it, advances by it and returns true.
    bool expend() requires std::same_as<Ctx, Fixed> {
        if (ctx_.overstep < ctx_.timestep) return false;
        ctx_.overstep -= ctx_.timestep;
        advance_by(ctx_.timestep);
        return true;
    }

private:
    Duration delta_{};
    Duration elapsed_{};
    Ctx ctx_{};
};

}  // namespace engine
