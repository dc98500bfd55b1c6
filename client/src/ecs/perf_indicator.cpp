#include "ecs/perf_indicator.hpp"

#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/core/time.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "assets/theme.hpp"
#include "ecs/text_formats.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace client::ecs::perf_indicator {

using namespace engine::ui;

void FrameTimeDiagnostics::add_frame(double seconds) {
    if (!(seconds > 0.0)) return;
    const double fps = 1.0 / seconds;
    smoothed_fps = smoothed_fps ? *smoothed_fps + FPS_SMOOTHING * (fps - *smoothed_fps) : fps;
    if (measurements < FRAME_HISTORY) ++measurements;
}

void measure_frame_time(engine::SystemContext& cx) {
    const double delta = cx.resource<engine::Time<engine::Real>>().delta_secs_f64();
    if (auto d = cx.get_resource_mut<FrameTimeDiagnostics>()) d.bypass_change_detection().add_frame(delta);
}

namespace {

template <class Marker>
void spawn_indicator(engine::SystemContext& cx, const char* name, const char* title, float top) {
    const auto& theme = cx.resource<assets::theme::Theme>();
    Node node;
    node.position_type = PositionType::Absolute;
    node.right = px(10);
    node.top = px(top);
    node.flex_direction = FlexDirection::Row;
    node.align_items = AlignItems::FlexStart;
    TextFont font;
    font.font_size = 15.0f;
    font.weight = 400;
    const TextColor color{theme.perf_indicator_color.to_color()};
    auto commands = cx.commands();
    auto root = commands.spawn(node, ZIndex{1000}, BackgroundColor{engine::Color::none()}, engine::Name{name});
    commands.spawn(Node{}, Text{title}, font, color).set_parent(root.id());
    commands.spawn(Node{}, Text{"-"}, font, color, Marker{}).set_parent(root.id());
}

}  // namespace

void spawn_fps(engine::SystemContext& cx) {
    spawn_indicator<FpsText>(cx, "FPS", "FPS: ", 10.0f);
}
void spawn_rtt(engine::SystemContext& cx) {
    spawn_indicator<RttText>(cx, "RTT", "RTT: ", 25.0f);
}

void fps_display(engine::SystemContext& cx) {
    const auto* diagnostics = cx.get_resource<FrameTimeDiagnostics>();
    if (diagnostics == nullptr || !diagnostics->smoothed_fps) return;
    const std::string text = text_formats::fps_text(*diagnostics->smoothed_fps);
    for (auto [t] : cx.query<engine::Mut<Text>>(engine::With<FpsText>{})) t->text = text;
}

void rtt_display(engine::SystemContext& cx) {
    const std::string text = text_formats::rtt_text(cx.resource<resources::RoundTripTime>().value);
    for (auto [t] : cx.query<engine::Mut<Text>>(engine::With<RttText>{})) t->text = text;
}

void FrameTimeDiagnosticsPlugin(engine::App& app) {
    app.init_resource<FrameTimeDiagnostics>();
    app.add_system<measure_frame_time>(engine::Phase::First);
}

void PerformanceIndicatorPlugin(engine::App& app) {
    using game_state::GameState;
    app.on_exit<spawn_fps>(GameState::LoadingPass2);
    app.on_exit<spawn_rtt>(GameState::LoadingPass2);
    app.add_system<fps_display>(engine::Phase::Update);
    app.add_system<rtt_display>(engine::Phase::Update).run_if(engine::resource_exists<resources::RoundTripTime>());
}

}  // namespace client::ecs::perf_indicator
