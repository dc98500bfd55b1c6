#pragma once
// Timer: one-shot or repeating, advanced by hand, reporting "finished during this advance".

#include <cstdint>

#include "engine/core/time.hpp"

namespace engine {

enum class TimerMode { Once, Repeating };

class Timer {
public:
    // A one-shot timer of zero length (finishes at its first advance).
    Timer() = default;
    Timer(Duration duration, TimerMode mode) : duration_(duration), mode_(mode) {}
    // A timer of `seconds` (f32 seconds, as commonly written in the game code).
    static Timer from_seconds(float seconds, TimerMode mode) { return Timer(duration_from_secs_f32(seconds), mode); }

    // Advances by `delta`. A one-shot timer stops at its duration; a repeating one wraps around.
    Timer& tick(Duration delta);
    // One-shot: true from the advance that reached the duration on. Repeating: true if that advance wrapped.
    bool finished() const { return finished_; }
    // True if the latest advance reached the duration (at least once).
    bool just_finished() const { return times_finished_ > 0; }
    // How many times the latest advance reached the duration (repeating timers may pass it several times;
    // a zero-length timer counts 1 per advance).
    std::uint32_t times_finished_this_tick() const { return times_finished_; }
    // Time since start (or since the last wrap).
    Duration elapsed() const { return elapsed_; }
    float elapsed_secs() const { return as_secs_f32(elapsed_); }
    void set_elapsed(Duration d) { elapsed_ = d; }
    Duration duration() const { return duration_; }
    void set_duration(Duration d) { duration_ = d; }
    // Time left until the duration.
    Duration remaining() const { return duration_ > elapsed_ ? duration_ - elapsed_ : Duration::zero(); }
    float remaining_secs() const { return as_secs_f32(remaining()); }
    // elapsed / duration in [0, 1] (1 for a zero duration).
    float fraction() const;
    TimerMode mode() const { return mode_; }
    void set_mode(TimerMode m) { mode_ = m; }
    // Paused timers do not advance.
    void pause() { paused_ = true; }
    void unpause() { paused_ = false; }
    bool paused() const { return paused_; }
    // Back to zero elapsed, not finished.
    void reset();

private:
    Duration duration_{};
    Duration elapsed_{};
    TimerMode mode_ = TimerMode::Once;
    bool finished_ = false;
    bool paused_ = false;
    std::uint32_t times_finished_ = 0;
};

}  // namespace engine
