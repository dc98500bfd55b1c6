#include "ecs/perf_indicator.hpp"

#include <string>

#include <engine/core/commands.hpp>
#include <engine/core/name.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "assets/theme.hpp"
#include "ecs/text_formats.hpp"
#include "game_state.hpp"

namespace client::ecs::perf_indicator {

namespace {

// A top-right indicator: a row with a caption and a value text carrying `Marker`.
template <class Marker>
void spawn_indicator(engine::SystemContext& cx, float top, const char* name, const char* caption) {
  const auto& theme = cx.resource<assets::theme::Theme>();
  engine::ui::Node node;
  node.position_type = engine::ui::PositionType::Absolute;
  node.right = engine::ui::px(10);
  node.top = engine::ui::px(top);
  node.flex_direction = engine::ui::FlexDirection::Row;
  node.align_items = engine::ui::AlignItems::FlexStart;

  engine::ui::TextFont font;
  font.font_size = 15.0f;
  font.weight = 400;
  const engine::ui::TextColor color{theme.perf_indicator_color.to_color()};

  auto commands = cx.commands();
  auto root = commands.spawn(node, engine::ui::ZIndex{1000}, engine::ui::BackgroundColor{engine::Color::none()},
                             engine::Name{name});
  root.with_child(engine::ui::Node{}, engine::ui::Text{caption}, font, color);
  root.with_child(engine::ui::Node{}, engine::ui::Text{"-"}, font, color, Marker{});
}

}  // namespace

void FrameTimeDiagnostics::add(double fps) {
  history.push_back(fps);
  while (history.size() > max_history) history.pop_front();
  smoothed = smoothed ? *smoothed + (fps - *smoothed) * smoothing_factor : fps;
}

void measure_frame_time(engine::SystemContext& cx) {
  const double delta = cx.resource<engine::Time<engine::Real>>().delta_secs_f64();
  if (delta <= 0.0) return;
  if (auto diagnostics = cx.get_resource_mut<FrameTimeDiagnostics>()) diagnostics->add(1.0 / delta);
}

void FrameTimeDiagnosticsPlugin::build(engine::App& app) {
  app.init_resource<FrameTimeDiagnostics>();
  app.add_system(engine::Phase::First, measure_frame_time, "measure_frame_time");
}

void spawn_fps(engine::SystemContext& cx) { spawn_indicator<FpsText>(cx, 10.0f, "FPS", "FPS: "); }

void spawn_rtt(engine::SystemContext& cx) { spawn_indicator<RttText>(cx, 25.0f, "RTT", "RTT: "); }

void fps_display(engine::SystemContext& cx) {
  const auto* diagnostics = cx.get_resource<FrameTimeDiagnostics>();
  if (!diagnostics || !diagnostics->smoothed) return;
  const std::string text = text_formats::fps_text(*diagnostics->smoothed);
  for (auto [value] : cx.query<engine::Mut<engine::ui::Text>>(engine::With<FpsText>{})) value->text = text;
}

void rtt_display(engine::SystemContext& cx) {
  const std::string text = text_formats::rtt_text(cx.resource<resources::RoundTripTime>().secs);
  for (auto [value] : cx.query<engine::Mut<engine::ui::Text>>(engine::With<RttText>{})) value->text = text;
}

void PerformanceIndicatorPlugin::build(engine::App& app) {
  using game_state::GameState;
  app.on_exit(GameState::LoadingPass2, spawn_fps, "spawn_fps");
  app.on_exit(GameState::LoadingPass2, spawn_rtt, "spawn_rtt");
  app.add_system(engine::Phase::Update, fps_display, "fps_display");
  app.add_system(engine::Phase::Update, rtt_display, "rtt_display")
      .run_if(engine::resource_exists<resources::RoundTripTime>());
}

}  // namespace client::ecs::perf_indicator
