// The HUD drawn in an offscreen window: the ring gauges at known values, a team list of four users
// and the refit panel. Pixels are checked at the segments the values light and at segments they
// leave dark; the picture is written as hud.png beside the test program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <engine/render/render_plugin.hpp>

#include "control_world.hpp"

namespace {

using namespace game_controls_test;
using Pixel = std::array<std::uint8_t, 4>;

// 1280 x 720 window: the gauge group's scale is 0.03 h and its centre 0.1025 h above the bottom edge.
constexpr float kScale = 0.03f * 720.0f;
constexpr float kCentreY = 720.0f - 0.1025f * 720.0f;

// The window pixel of a gauge point at `degrees` (clockwise from up) and radius r, in gauge units.
Vec2 gauge_pixel(float degrees, float r) {
    const float a = degrees * 0.017453292f;
    return {640.0f + std::sin(a) * r * kScale, kCentreY - std::cos(a) * r * kScale};
}

Pixel at(const engine::Image& image, Vec2 p) {
    return image.pixel(static_cast<std::uint32_t>(std::lround(p.x)), static_cast<std::uint32_t>(std::lround(p.y)));
}
int brightness(const Pixel& p) {
    return std::max({p[0], p[1], p[2]});
}

TEST(HudWindow, GaugesTeamListAndRefitPanel) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ControlWorld g(9, true);
    ASSERT_TRUE(g.app);
    ASSERT_EQ(g.state(), GameState::Game);
    auto& w = g.world();
    for (std::uint32_t i = 0; i < 3; ++i) {
        const Faction f[] = {Faction::Team2, Faction::Team3, Faction::Team4};
        const Entity u = g.user(20 + i, f[i], "pilot" + std::to_string(i));
        w.insert(u, model::combat::TotalKillCount{500 * i}, model::combat::TotalLossCount{i});
    }
    w.insert(g.own_user, model::combat::TotalKillCount{1001}, model::combat::TotalLossCount{0});
    namespace c = client::components;
    w.insert(g.own_ship, c::ShieldPercent{30}, c::HullPercent{73}, c::EnergyPercent{50}, c::PhaserHeatPercent{40},
             c::TorpedoHeatPercent{0}, c::EngineHeatPercent{50}, c::VelocityPercent{50});
    g.hud().refit = true;
    g.frames(6);
    const auto shot = engine::capture_window(w);
    ASSERT_TRUE(shot.has_value());
    ASSERT_EQ(shot->width(), 1280u);
    engine::save_screenshot(w, "hud.png");

    struct Probe {
        const char* what;
        Vec2 pixel;
        bool lit;
    };
    const auto bar = [](int k) { return Vec2{640.0f + (0.08f * k - 1.568f) * kScale, kCentreY + 2.55f * kScale}; };
    const Probe probes[] = {
        {"shield segment 2 of 16 lit", gauge_pixel(18.0f, 1.7f), true},
        {"shield segment 15 (last lit)", gauge_pixel(111.6f, 1.7f), true},
        {"shield segment 45", gauge_pixel(327.6f, 1.7f), false},
        {"hull segment 1 of 7 full", gauge_pixel(54.0f, 1.125f), true},
        {"hull segment 9 empty", gauge_pixel(342.0f, 1.125f), false},
        {"energy segment 2 of 13 lit", gauge_pixel(152.4f - 10.4f, 2.4f), true},
        {"energy segment 12 (last lit)", gauge_pixel(152.4f - 62.4f, 2.4f), true},
        {"energy segment 20 dark", gauge_pixel(152.4f - 104.0f, 2.4f), false},
        {"phaser heat segment 3 of 10 lit", gauge_pixel(207.6f + 15.6f, 2.485f), true},
        {"phaser heat segment 20 dark", gauge_pixel(207.6f + 104.0f, 2.485f), false},
        {"torpedo heat segment 24 dark", gauge_pixel(207.6f + 124.8f, 2.315f), false},
        {"speed bar 5 of 20 lit", bar(5), true},
        {"speed bar 19 (last lit)", bar(19), true},
        {"speed bar 30 dark", bar(30), false},
    };
    for (const Probe& p : probes) {
        const Pixel px = at(*shot, p.pixel);
        if (p.lit) {
            EXPECT_GT(brightness(px), 150) << p.what << " at " << p.pixel.x << "," << p.pixel.y;
        } else {
            EXPECT_LT(brightness(px), 110) << p.what << " at " << p.pixel.x << "," << p.pixel.y;
        }
    }
    // Shield and hull glow blue; the heat colour (8, 2.5, 0.3) is tone-mapped to white-hot.
    const Pixel shield = at(*shot, gauge_pixel(18.0f, 1.7f));
    EXPECT_GT(shield[2], shield[0] + 100);
    const Pixel hull = at(*shot, gauge_pixel(54.0f, 1.125f));
    EXPECT_GT(hull[2], hull[0] + 100);
    const Pixel heat = at(*shot, gauge_pixel(223.2f, 2.485f));
    EXPECT_GT(std::min({heat[0], heat[1], heat[2]}), 200);

    // The team list (bottom left, 292 px high) and the refit buttons (top) are drawn over the view.
    const Entity list = w.find_by_name("Team list").value();
    const auto* list_node = w.get<engine::ui::ComputedNode>(list);
    ASSERT_NE(list_node, nullptr);
    EXPECT_TRUE(list_node->visible);
    EXPECT_EQ(list_node->size.y, 292.0f);
    EXPECT_EQ(list_node->position.y + list_node->size.y, 710.0f);
    std::size_t refit_drawn = 0;
    for (auto [node] : w.query<const engine::ui::ComputedNode>(engine::With<client::components::ShipSelectButton>{}))
        refit_drawn += node.visible ? 1 : 0;
    EXPECT_EQ(refit_drawn, 6u);
}

}  // namespace
