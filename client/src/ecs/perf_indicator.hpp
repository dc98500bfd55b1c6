#pragma once
// The frame-rate (FPS) and round-trip-time (RTT) indicators in the top right corner, and the
// frame-time diagnostics they read.

#include <cstddef>
#include <deque>
#include <optional>

#include <engine/core/app.hpp>

namespace client::resources {

// The smoothed round-trip time to the game server, in seconds (created by the network feature).
struct RoundTripTime {
  double secs = 0.0;
  bool operator==(const RoundTripTime&) const = default;
};

}  // namespace client::resources

namespace client::ecs::perf_indicator {

// Marker of the FPS value text.
struct FpsText {};
// Marker of the RTT value text.
struct RttText {};

// Frame rates of the latest frames and their exponential moving average.
struct FrameTimeDiagnostics {
  std::size_t max_history = 120;
  double smoothing_factor = 2.0 / 121.0;
  std::deque<double> history;  // frames per second, oldest first
  std::optional<double> smoothed;

  // Adds a measurement (dropping the oldest beyond max_history) and updates the average.
  void add(double fps);
};

// First phase, every frame: measures 1 / real frame delta (frames with no elapsed time are skipped).
void measure_frame_time(engine::SystemContext& cx);

// Adds FrameTimeDiagnostics (120 frames, smoothing 2/121) and measure_frame_time.
class FrameTimeDiagnosticsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

// The FPS indicator: "FPS: " and the value text, 10 px from the top right (on leaving LoadingPass2).
void spawn_fps(engine::SystemContext& cx);
// The RTT indicator, 25 px from the top.
void spawn_rtt(engine::SystemContext& cx);
// Update phase, every frame: writes the smoothed frame rate with two decimals into every FpsText
// once a measurement exists.
void fps_display(engine::SystemContext& cx);
// Update phase, while RoundTripTime exists: writes the round-trip time as milliseconds with two
// decimals and "ms" into every RttText.
void rtt_display(engine::SystemContext& cx);

// Registers the indicators' systems.
class PerformanceIndicatorPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ecs::perf_indicator
