#pragma once
// A non-negative span of time as whole seconds (u64) and nanoseconds (u32, below 1e9).

#include <chrono>
#include <compare>
#include <cstdint>

namespace model {

struct Duration {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // always below 1'000'000'000

    // Exactly that many milliseconds (never overflows).
    static constexpr Duration from_millis(std::uint64_t ms) {
        return {ms / 1000, static_cast<std::uint32_t>(ms % 1000) * 1'000'000u};
    }
    // Exactly that many seconds.
    static constexpr Duration from_secs(std::uint64_t s) { return {s, 0}; }
    // A chrono duration; negative values give zero.
    template <class Rep, class Period>
    static constexpr Duration from_chrono(std::chrono::duration<Rep, Period> d) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        if (ns <= 0) return {};
        return {static_cast<std::uint64_t>(ns / 1'000'000'000), static_cast<std::uint32_t>(ns % 1'000'000'000)};
    }

    // Whole seconds as f32 plus nanoseconds / 1e9, computed in f32.
    constexpr float as_secs_f32() const { return static_cast<float>(secs) + static_cast<float>(nanos) / 1e9f; }
    constexpr bool is_zero() const { return secs == 0 && nanos == 0; }

    // this - other; only when other <= this.
    constexpr Duration minus(Duration other) const {
        if (nanos >= other.nanos) return {secs - other.secs, nanos - other.nanos};
        return {secs - other.secs - 1, nanos + 1'000'000'000u - other.nanos};
    }

    constexpr auto operator<=>(const Duration&) const = default;
};

}  // namespace model
