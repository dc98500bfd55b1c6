// The indicator, percent and message-fade rules.

#include "ecs/text_formats.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace client::ecs::text_formats;

TEST(TextFormats, IndicatorsAndPercents) {
    EXPECT_EQ(fps_text(59.996), "60.00");
    EXPECT_EQ(fps_text(0.0), "0.00");
    EXPECT_EQ(rtt_text(0.0421), "42.10ms");
    EXPECT_EQ(rtt_text(0.0), "0.00ms");
    struct Case {
        float value;
        const char* text;
    } cases[] = {{0.05f, "5%"},
                 {1.0f, "100%"},
                 {0.125f, "13%"},
                 {0.0f, "0%"},
                 {-0.2f, "0%"},
                 {0.994f, "99%"},
                 // Scaled in f32: these halves land on .5 there, below it in f64.
                 {0.145f, "15%"},
                 {0.005f, "1%"},
                 {0.055f, "6%"},
                 {std::numeric_limits<float>::quiet_NaN(), "0%"},
                 {std::numeric_limits<float>::infinity(), "1000000000%"}};
    for (const auto& c : cases) EXPECT_EQ(percent_text(c.value), c.text) << c.value;
}

TEST(TextFormats, MessageFade) {
    EXPECT_EQ(message_alpha(false, 5.9), 1.0f);
    EXPECT_EQ(message_alpha(false, 7.0), 0.5f);
    EXPECT_EQ(message_alpha(false, 8.0), 0.0f);
    EXPECT_EQ(message_alpha(false, 100.0), 0.0f);
    EXPECT_EQ(message_alpha(true, 100.0), 1.0f);
}

}  // namespace

#include "ui/scale.hpp"

namespace {

TEST(UiFactor, FollowsTheWindowHeightBetweenOneAndThree) {
    struct Case {
        float height, factor;
    } cases[] = {{720, 1.0f}, {1080, 1.0f}, {1620, 1.5f}, {2160, 2.0f}, {4000, 3.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(client::ui::scale::ui_factor_for(c.height), c.factor) << c.height;
}

}  // namespace

#include <engine/core/app.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/window/input.hpp>

#include "ui/scroll.hpp"

namespace {

// An empty tag that picks the entities this instance of the scroll_list template moves.
struct ListMarker {};

TEST(ScrollList, HoveredListsMoveByLinesOrPixelsAndNeverAboveTheTop) {
    engine::App app;
    app.add_system<client::ui::scroll::scroll_list<ListMarker>>(engine::Phase::Update);
    auto& world = app.world();
    const auto hovered = world.spawn(ListMarker{}, engine::ui::Hovered{true}, engine::ui::ScrollPosition{0, 10});
    const auto elsewhere = world.spawn(ListMarker{}, engine::ui::Hovered{false}, engine::ui::ScrollPosition{0, 10});
    const auto unmarked = world.spawn(engine::ui::Hovered{true}, engine::ui::ScrollPosition{0, 10});
    struct Step {
        engine::MouseScrollUnit unit;
        float dy, expected;
    } steps[] = {{engine::MouseScrollUnit::Line, 1.0f, 50.0f},
                 {engine::MouseScrollUnit::Pixel, -5.0f, 45.0f},
                 {engine::MouseScrollUnit::Line, 0.0f, 45.0f},
                 {engine::MouseScrollUnit::Line, -3.0f, 0.0f}};
    for (const auto& s : steps) {
        world.insert_resource(engine::AccumulatedMouseScroll{s.unit, {0.0f, s.dy}});
        app.update_secs(0.016);
        EXPECT_FLOAT_EQ(world.get<engine::ui::ScrollPosition>(hovered)->y, s.expected) << s.dy;
    }
    EXPECT_FLOAT_EQ(world.get<engine::ui::ScrollPosition>(elsewhere)->y, 10.0f);
    EXPECT_FLOAT_EQ(world.get<engine::ui::ScrollPosition>(unmarked)->y, 10.0f);
}

}  // namespace
