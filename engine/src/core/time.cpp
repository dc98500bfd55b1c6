#include "engine/core/time.hpp"

#include <cmath>

#include "engine/core/timer.hpp"

namespace engine {

Duration duration_from_secs(double seconds) {
    // Written as a negation so that NaN also yields zero, like negative input.
    if (!(seconds > 0.0)) return Duration::zero();
    double ns = std::round(seconds * 1e9);
    // Casting a double beyond the 64-bit range is undefined, so values are capped just below the
    // limit of about 9.22e18.
    if (ns >= 9.2e18) return Duration::max();
    return Duration(static_cast<Duration::rep>(ns));
}

Duration duration_from_secs_f32(float seconds) {
    return duration_from_secs(static_cast<double>(seconds));
}

float as_secs_f32(Duration d) {
    return static_cast<float>(as_secs_f64(d));
}

double as_secs_f64(Duration d) {
    return static_cast<double>(d.count()) / 1e9;
}

Timer& Timer::tick(Duration delta) {
    times_finished_ = 0;
    if (paused_) {
        // A paused repeating timer drops its finished flag, while a one-shot timer keeps it.
        if (mode_ == TimerMode::Repeating) finished_ = false;
        return *this;
    }
    if (mode_ == TimerMode::Once && finished_) return *this;
    elapsed_ += delta;
    if (elapsed_ < duration_) {
        finished_ = false;
        return *this;
    }
    finished_ = true;
    if (mode_ == TimerMode::Repeating) {
        // Handled apart because the division below would be by zero.
        if (duration_ <= Duration::zero()) {
            times_finished_ = 1;
            elapsed_ = Duration::zero();
        } else {
            // With duration 3, elapsed 2 and delta 8, elapsed becomes 10: three completions, and 1
            // is carried over.
            times_finished_ = static_cast<std::uint32_t>(elapsed_ / duration_);
            elapsed_ = elapsed_ % duration_;
        }
    } else {
        times_finished_ = 1;
        elapsed_ = duration_;
    }
    return *this;
}

float Timer::fraction() const {
    if (duration_ <= Duration::zero()) return 1.0f;
    return static_cast<float>(static_cast<double>(elapsed_.count()) / static_cast<double>(duration_.count()));
}

void Timer::reset() {
    elapsed_ = Duration::zero();
    finished_ = false;
    times_finished_ = 0;
}

}  // namespace engine
