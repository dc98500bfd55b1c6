// The FPS and RTT indicators and the frame-time diagnostics behind the FPS value.

#include "ecs/perf_indicator.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <engine/ui/text.hpp>

#include "ecs/text_formats.hpp"
#include "shell2_fixture.hpp"

namespace {

using namespace client::ecs::perf_indicator;
using client::resources::RoundTripTime;
using shell2_test::GameState;
using shell2_test::ShellApp;

TEST(FrameTimeDiagnostics, ExponentialAverageOfTheFrameRateWithFactorTwoOver121) {
    FrameTimeDiagnostics d;
    d.add_frame(0.0);  // frames without elapsed time are no measurement
    EXPECT_FALSE(d.smoothed_fps);
    d.add_frame(1.0 / 30.0);
    EXPECT_NEAR(*d.smoothed_fps, 30.0, 1e-9);
    d.add_frame(1.0 / 151.0);
    EXPECT_NEAR(*d.smoothed_fps, 30.0 + 121.0 * 2.0 / 121.0, 1e-9);
    for (int i = 0; i < 200; ++i) d.add_frame(1.0 / 60.0);
    EXPECT_NEAR(*d.smoothed_fps, 60.0 + (32.0 - 60.0) * std::pow(1.0 - 2.0 / 121.0, 200), 1e-9);
}

struct IndicatorApp : ShellApp {
    IndicatorApp() : ShellApp(GameState::LoadingPass2) {
        app.add_plugin(FrameTimeDiagnosticsPlugin);
        app.add_plugin(PerformanceIndicatorPlugin);
    }
    template <class Marker>
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto [t] : world().query<const engine::ui::Text>(engine::With<Marker>{})) out.push_back(t.text);
        return out;
    }
};

TEST(PerfIndicator, SpawnedOnceOnLeavingTheSecondLoadingPassAndKeptOnLaterScreens) {
    IndicatorApp a;
    a.frames(2);
    EXPECT_TRUE(a.named("FPS").empty());
    a.go_to(GameState::PreAuthentication);
    a.go_to(GameState::Settings);
    a.go_to(GameState::ShowLobbies);
    EXPECT_EQ(a.named("FPS").size(), 1u);
    EXPECT_EQ(a.named("RTT").size(), 1u);
    EXPECT_EQ(a.texts<FpsText>().size(), 1u);
}

TEST(PerfIndicator, FpsShowsTheSmoothedRateAndRttTheRoundTripOnceItExists) {
    IndicatorApp a;
    a.go_to(GameState::PreAuthentication);
    EXPECT_EQ(a.texts<RttText>(), std::vector<std::string>{"-"});  // no RoundTripTime yet
    a.frames(5, 0.02);
    EXPECT_EQ(a.texts<FpsText>(), std::vector<std::string>{client::ecs::text_formats::fps_text(
                                      *a.world().resource<FrameTimeDiagnostics>().smoothed_fps)});
    a.world().insert_resource(RoundTripTime{0.0});
    a.frame();
    EXPECT_EQ(a.texts<RttText>(), std::vector<std::string>{"0.00ms"});
    a.world().insert_resource(RoundTripTime{0.0421});
    a.frame();
    EXPECT_EQ(a.texts<RttText>(), std::vector<std::string>{"42.10ms"});
}

TEST(PerfIndicator, FpsKeepsItsTextWithoutAMeasurement) {
    IndicatorApp a;
    // Frames with no elapsed time give no measurement.
    engine::set_next_state(a.world(), GameState::PreAuthentication);
    a.app.update(engine::Duration::zero());
    a.app.update(engine::Duration::zero());
    EXPECT_FALSE(a.world().resource<FrameTimeDiagnostics>().smoothed_fps);
    EXPECT_EQ(a.texts<FpsText>(), std::vector<std::string>{"-"});
}

}  // namespace
