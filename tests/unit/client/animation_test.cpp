// Sprite-sheet animation: one cell per finished period, looping, and the end of a one-shot animation.

#include <gtest/gtest.h>

#include <engine/render/sprite.hpp>

#include "ecs/animation.hpp"
#include "shell2_fixture.hpp"

namespace {

using client::ecs::animation::Animation;
using shell2_test::ShellApp;

struct AnimationApp : ShellApp {
  engine::Handle<engine::TextureAtlasLayout> layout;
  AnimationApp() {
    app.add_plugin(client::ecs::animation::AnimationPlugin{});
    layout = world().resource_mut<engine::Assets<engine::TextureAtlasLayout>>()->add(
        engine::TextureAtlasLayout::from_grid(64, 64, 8, 4));
  }
  engine::Entity spawn(std::uint64_t first, std::uint64_t last, bool looping, int period_ms, bool atlas = true) {
    engine::Sprite sprite;
    if (atlas) sprite.texture_atlas = engine::TextureAtlas{layout, static_cast<std::size_t>(first)};
    return world().spawn(sprite, Animation{engine::Timer(std::chrono::milliseconds(period_ms), engine::TimerMode::Repeating), first,
                                           first, last, looping});
  }
  std::size_t cell(engine::Entity e) { return world().get<engine::Sprite>(e)->texture_atlas.index; }
};

TEST(AnimateSprite, OneShotStepsThroughItsCellsAndIsDespawnedOnTheLast) {
  AnimationApp a;
  const auto e = a.spawn(20, 29, false, 50);
  std::vector<std::size_t> seen;
  for (int i = 0; i < 40 && a.world().is_alive(e); ++i) {
    a.frame(0.05);
    if (a.world().is_alive(e)) seen.push_back(a.cell(e));
  }
  // Cells 21 to 28 are seen after their frames; the frame that sets 29 also despawns the entity.
  EXPECT_EQ(seen, (std::vector<std::size_t>{21, 22, 23, 24, 25, 26, 27, 28}));
  EXPECT_FALSE(a.world().is_alive(e));
}

TEST(AnimateSprite, AtMostOneCellPerFrameAndOnlyWhenThePeriodFinished) {
  AnimationApp a;
  const auto e = a.spawn(0, 7, true, 50);
  a.frame(0.03);
  EXPECT_EQ(a.cell(e), 0u);
  a.frame(0.03);  // the period finished during this advance
  EXPECT_EQ(a.cell(e), 1u);
  a.frame(0.25);  // five periods in one frame still step one cell
  EXPECT_EQ(a.cell(e), 2u);
}

TEST(AnimateSprite, LoopingWrapsToTheFirstCellAndStaysAlive) {
  AnimationApp a;
  const auto e = a.spawn(3, 5, true, 50);
  std::vector<std::size_t> seen;
  for (int i = 0; i < 5; ++i) {
    a.frame(0.05);
    seen.push_back(a.cell(e));
  }
  EXPECT_EQ(seen, (std::vector<std::size_t>{4, 5, 3, 4, 5}));
  EXPECT_TRUE(a.world().is_alive(e));
}

TEST(AnimateSprite, OneShotAlreadyAtItsLastCellEndsAtItsFirstPeriodEvenWithoutAnAtlas) {
  for (bool atlas : {true, false}) {
    AnimationApp a;
    const auto e = a.spawn(9, 9, false, 50, atlas);
    a.frame(0.04);
    EXPECT_TRUE(a.world().is_alive(e)) << atlas;
    a.frame(0.04);
    EXPECT_FALSE(a.world().is_alive(e)) << atlas;
  }
}

}  // namespace
