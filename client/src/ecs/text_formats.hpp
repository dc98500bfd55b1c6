#pragma once
// Number texts of the indicators and the settings screen, and the message fade rule.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace client::ecs::text_formats {

// A frame rate with two decimals: 59.996 gives "60.00".
inline std::string fps_text(double fps) {
    return fmt::format("{:.2f}", fps);
}

// A round-trip time in seconds as milliseconds with two decimals and "ms": 0.0421 gives "42.10ms".
inline std::string rtt_text(double seconds) {
    return fmt::format("{:.2f}ms", seconds * 1000.0);
}

// round(value * 100) in f32 with halves away from zero, negative results 0, then "%": 0.125 gives
// "13%", 0.145 gives "15%".
inline std::string percent_text(float value) {
    const float scaled = std::round(value * 100.0f);
    // Bounded so that a wild value cannot overflow the conversion.
    const long long whole = scaled > 0.0f ? static_cast<long long>(std::min(scaled, 1e9f)) : 0;
    return fmt::format("{}%", whole);
}

// Alpha of a message `age` seconds old: full while the panel is shown or for 6 s, then fading
// out over 2 s.
inline float message_alpha(bool shown, double age) {
    if (shown || age < 6.0) return 1.0f;
    const double a = 1.0 - (age - 6.0) * 0.5;
    return static_cast<float>(a < 0.0 ? 0.0 : (a > 1.0 ? 1.0 : a));
}

}  // namespace client::ecs::text_formats
