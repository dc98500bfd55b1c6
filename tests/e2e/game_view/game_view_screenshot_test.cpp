// The game view drawn in an offscreen window: ships of the four teams, planets, torpedoes, a
// phaser, a beam, the minimap and the HUD camera. The scene is drawn once empty and once full;
// pixels at the points the zoom camera and the minimap give for each object differ between the
// two, pixels away from every object stay the same.

#include <gtest/gtest.h>

#include <cstdlib>
#include <engine/render/camera.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/render/transform.hpp>

#include "app/game_view/game_world.hpp"
#include "ecs/game/camera.hpp"

namespace {

using namespace game_view_test;

int difference(const std::array<std::uint8_t, 4>& a, const std::array<std::uint8_t, 4>& b) {
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// The largest colour difference between two pictures in a square of radius r around (x, y).
int changed_around(const engine::Image& a, const engine::Image& b, engine::Vec2 at, int r) {
    int best = 0;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const int x = static_cast<int>(at.x) + dx, y = static_cast<int>(at.y) + dy;
            if (x < 0 || y < 0 || x >= static_cast<int>(a.width()) || y >= static_cast<int>(a.height())) continue;
            best = std::max(best, difference(a.pixel(x, y), b.pixel(x, y)));
        }
    }
    return best;
}

TEST(GameViewWindow, ShipsPlanetsProjectilesBeamsAndTheMinimap) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    client::Backends backends;
    backends.window = engine::sdl_window_backend();
    backends.audio = engine::AudioPlugin::Device::Null;
    GameWorld g(backends);
    ASSERT_TRUE(g.app);
    ASSERT_EQ(g.state(), GameState::Game);
    auto& w = g.world();
    const Entity own_user = g.user(1, Faction::Team1);
    g.ship(10, own_user, Faction::Team1, {0, 0}, 0, ShipType::Cruiser, true);
    g.frames(3);
    const auto empty = engine::capture_window(w);
    ASSERT_TRUE(empty.has_value());
    engine::save_screenshot(w, "game_view_empty.png");

    struct Object {
        Position at;
        int radius;  // pixels searched around the projected point
    };
    std::vector<Object> objects;
    const Faction teams[] = {Faction::Team2, Faction::Team3, Faction::Team4, Faction::Neutral};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Position at{-9000.0f + 6000.0f * static_cast<float>(i), 4000.0f};
        const Entity s = g.ship(11 + i, g.user(2 + i, teams[i]), teams[i], at, 45.0f * static_cast<float>(i),
                                static_cast<ShipType>(i + 1), false, ShipStatusSet::SHIELDS_UP);
        w.get_mut<client::components::ShieldPercent>(s)->value = 35;
        objects.push_back({at, 4});
    }
    const Position planets[] = {{-8000, -4500}, {0, -5000}, {8000, -4500}};
    const char* names[] = {"Earth", "Gliese", "Wasp"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        g.planet(30 + i, names[i], 0x0D, teams[i], planets[i]);
        objects.push_back({planets[i], 6});
    }
    for (std::uint32_t i = 0; i < 6; ++i) g.torpedo(40 + i, Faction::Team2, {-3000.0f + 1200.0f * i, -1500.0f}, 90.0f);
    g.phaser(50, 11, {-9000, -1000});  // from the Team2 ship straight down
    objects.push_back({{-9000, 1500}, 2});
    g.beam(60, 13, {3000, -1000});  // from the Team4 ship (beam held)
    w.get_mut<ShipStatusSet>(g.one("Ship 13"))->bits |= ShipStatusSet::SPATIAL_FORCE_ACTIVE;
    g.frames(6);
    const auto full = engine::capture_window(w);
    ASSERT_TRUE(full.has_value());
    engine::save_screenshot(w, "game_view.png");
    ASSERT_EQ(full->width(), 1280u);
    ASSERT_EQ(full->height(), 720u);

    // Each object at the point the zoom camera projects it to.
    const Entity zoom = g.one("Zoom Camera");
    const auto& camera = *w.get<engine::Camera>(zoom);
    const auto& camera_transform = *w.get<engine::GlobalTransform>(zoom);
    for (const Object& o : objects) {
        const auto at = camera.world_to_viewport(camera_transform, {o.at.x, o.at.y, 0});
        ASSERT_TRUE(at.has_value());
        EXPECT_GT(changed_around(*empty, *full, *at, o.radius), 24) << o.at.x << ", " << o.at.y;
    }
    // The planets on the minimap picture (top right, 256 pixels for 100000 world units).
    for (const Position& p : planets) {
        const engine::Vec2 at{1024.0f + 128.0f + p.x * 256.0f / 100000.0f, 128.0f - p.y * 256.0f / 100000.0f};
        EXPECT_GT(changed_around(*empty, *full, at, 3), 24) << p.x;
    }
    // Away from every object (zoom view and minimap) nothing changed: the HUD camera draws over
    // the view without clearing it.
    for (const engine::Vec2 at : {engine::Vec2{40, 690}, engine::Vec2{1240, 690}, engine::Vec2{1040, 240}}) {
        EXPECT_LE(changed_around(*empty, *full, at, 0), 2) << at.x << ", " << at.y;
    }
}

}  // namespace
