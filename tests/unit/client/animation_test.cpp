// Sprite-sheet animation stepping and the removal of a finished one-shot animation.

#include "ecs/animation.hpp"

#include <gtest/gtest.h>

#include <engine/core/app.hpp>
#include <engine/render/sprite.hpp>
#include <shared/lifetime.hpp>

namespace {

using client::ecs::animation::Animation;

TEST(Animation, ExplosionStepsOneCellPerPeriodAndIsRemovedAtItsLastCell) {
    engine::App app;
    app.add_plugin(shared::LifetimePlugin);
    app.add_plugin(client::ecs::animation::AnimationPlugin);
    engine::Assets<engine::TextureAtlasLayout> layouts;
    auto layout = layouts.add(engine::TextureAtlasLayout::from_grid(512, 512, 7, 7));
    engine::Sprite sprite;
    sprite.texture_atlas = engine::TextureAtlas{layout, 20};
    const auto e = app.world().spawn(
        sprite, Animation{engine::Timer::from_seconds(0.05f, engine::TimerMode::Repeating), 20, 20, 29, false});

    std::vector<std::size_t> cells;
    for (int frame = 0; frame < 20 && app.world().is_alive(e); ++frame) {
        app.update_secs(0.051);  // a little over the f32 period
        if (app.world().is_alive(e)) cells.push_back(app.world().get<engine::Sprite>(e)->texture_atlas.index);
    }
    // Cells 21 to 28 were seen alive; the frame that set 29 removed the entity.
    EXPECT_EQ(cells, (std::vector<std::size_t>{21, 22, 23, 24, 25, 26, 27, 28}));
    EXPECT_FALSE(app.world().is_alive(e));
}

TEST(Animation, LoopingRestartsAtTheFirstCellAndOneCellPerFrameAtMost) {
    engine::App app;
    app.add_plugin(client::ecs::animation::AnimationPlugin);
    engine::Assets<engine::TextureAtlasLayout> layouts;
    auto layout = layouts.add(engine::TextureAtlasLayout::from_grid(64, 64, 30, 1));
    engine::Sprite sprite;
    sprite.texture_atlas = engine::TextureAtlas{layout, 0};
    const auto e = app.world().spawn(
        sprite, Animation{engine::Timer::from_seconds(0.01f, engine::TimerMode::Repeating), 28, 3, 29, true});
    app.update_secs(0.2);  // 0.2 s spans many periods: still one cell
    EXPECT_EQ(app.world().get<engine::Sprite>(e)->texture_atlas.index, 29u);
    app.update_secs(0.2);
    EXPECT_EQ(app.world().get<engine::Sprite>(e)->texture_atlas.index, 3u);
    EXPECT_TRUE(app.world().is_alive(e));
}

TEST(Animation, OneShotAlreadyAtItsLastCellEndsAtItsFirstPeriodWithOrWithoutAnAtlas) {
    for (bool atlas : {true, false}) {
        engine::App app;
        app.add_plugin(shared::LifetimePlugin);
        app.add_plugin(client::ecs::animation::AnimationPlugin);
        engine::Assets<engine::TextureAtlasLayout> layouts;
        engine::Sprite sprite;
        if (atlas)
            sprite.texture_atlas =
                engine::TextureAtlas{layouts.add(engine::TextureAtlasLayout::from_grid(64, 64, 10, 1)), 9};
        const auto e = app.world().spawn(
            sprite,
            Animation{engine::Timer(std::chrono::milliseconds(50), engine::TimerMode::Repeating), 9, 9, 9, false});
        app.update_secs(0.04);
        EXPECT_TRUE(app.world().is_alive(e)) << atlas;
        app.update_secs(0.04);  // the first period finished: removed in this frame
        EXPECT_FALSE(app.world().is_alive(e)) << atlas;
    }
}

}  // namespace
