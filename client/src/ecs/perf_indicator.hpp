#pragma once
// The FPS and RTT indicators in the top right corner of every screen, and the frame-time
// diagnostics behind the FPS value.

#include <cstddef>
#include <engine/core/app.hpp>
#include <optional>

namespace client::ecs::perf_indicator {

// Markers of the two value texts.
struct FpsText {};
struct RttText {};

// Frames kept in the history and the smoothing factor of the frame-rate average.
inline constexpr std::size_t FRAME_HISTORY = 120;
inline constexpr double FPS_SMOOTHING = 2.0 / 121.0;

// Frame-rate measurements: an exponential moving average of 1 / real frame time.
struct FrameTimeDiagnostics {
    std::optional<double> smoothed_fps;
    std::size_t measurements = 0;
    // Adds one frame of `seconds` (ignored when not positive).
    void add_frame(double seconds);
};

// First phase: adds the frame's real delta to FrameTimeDiagnostics.
void measure_frame_time(engine::SystemContext& cx);
// Leaving LoadingPass2: the two indicator rows.
void spawn_fps(engine::SystemContext& cx);
void spawn_rtt(engine::SystemContext& cx);
// Update phase: FPS text with two decimals (once measured); RTT text in ms (while RoundTripTime exists).
void fps_display(engine::SystemContext& cx);
void rtt_display(engine::SystemContext& cx);

// Frame-time diagnostics (120 frames, smoothing 2/121).
void FrameTimeDiagnosticsPlugin(engine::App& app);

void PerformanceIndicatorPlugin(engine::App& app);

}  // namespace client::ecs::perf_indicator
