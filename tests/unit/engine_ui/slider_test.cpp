// The slider widget: drags and track clicks report values snapped to the step; each interaction ends
// with exactly one final change.

#include <gtest/gtest.h>

#include <vector>

#include "ui_test_app.hpp"

namespace {

using namespace ui_test;

// One reported change, copied out of the event so that tests can inspect the whole sequence after
// the interaction.
struct Change {
    float value;
    bool is_final;
};

// The recording observer captures this, so a fixture must stay where it was built and must not be
// copied or moved.
struct SliderFixture {
    TestApp t;
    Entity slider, thumb;
    std::vector<Change> changes;

    // A 220 px slider at x 0..220, y 0..20 with a 20 px thumb: the thumb centre travels x 10..210,
    // so value v sits at x = 10 + 200 v.
    explicit SliderFixture(float value) {
        Node root = sized(220, 20);
        root.align_items = AlignItems::Center;
        slider = t.spawn(root);
        t.world().insert(slider, Slider{}, SliderValue{value}, SliderRange{0.0f, 1.0f}, SliderStep{0.05f},
                         SliderPrecision{3});
        // With a zero basis, the two bars share the 200 px left beside the thumb in the ratio
        // value to 1 - value. At 0.5 each gets 100 px, the thumb covers x 100..120 and its centre
        // is at 110.
        Node fill;
        fill.flex_grow = value;
        fill.flex_basis = px(0);
        // Allows a bar to shrink to nothing, which the ends of the range need: at value 0 the
        // thumb must start at x 0.
        fill.min_width = px(0);
        fill.height = px(8);
        Node rest = fill;
        rest.flex_grow = 1.0f - value;
        t.spawn(fill, slider);
        thumb = t.spawn(sized(20, 20), slider);
        t.world().insert(thumb, SliderThumb{});
        t.spawn(rest, slider);
        observe<ValueChange>(t.world(), slider, slider_self_update);
        // Records the reports apart from the stored component, so a test can compare what was
        // announced with what value() returns.
        observe<ValueChange>(t.world(), slider, [this](On<ValueChange>& on, SystemContext&) {
            EXPECT_EQ(on->source, slider);
            changes.push_back({on->value, on->is_final});
        });
        // Pointer positions are only meaningful once the slider and its thumb have been laid out.
        t.frame();
    }
    float value() { return t.world().get<SliderValue>(slider)->value; }
};

TEST(Slider, DragReportsIntermediateChangesThenOneFinal) {
    SliderFixture f(0.0f);
    ASSERT_NEAR(f.t.computed(f.thumb).center().x, 10.0f, 0.01f);
    f.t.move_to({12, 10});  // 2 px right of the thumb centre
    f.t.press();
    EXPECT_TRUE(f.changes.empty());  // grabbing the thumb does not move it
    // The 2 px grab offset is kept for the whole drag. At 52 the thumb centre belongs at 50, which
    // gives (50 - 10) / 200 = 0.2; at 101 it is (99 - 10) / 200 = 0.445.
    for (float x : {52.0f, 53.0f, 101.0f, 162.0f, 500.0f}) f.t.move_to({x, 10});
    f.t.release();
    f.t.move_to({100, 10});  // after the release nothing more is reported

    // Four distinct values while dragging, plus the final change on release, which repeats the
    // last value.
    ASSERT_EQ(f.changes.size(), 5u);
    // 52 -> 0.2; 53 -> 0.205 snaps to 0.2 (no repeat); 101 -> 0.445 -> 0.45; 162 -> 0.75; beyond -> 1.0.
    const float expected[] = {0.2f, 0.45f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(f.changes[i].value, expected[i], 1e-6f);
        EXPECT_FALSE(f.changes[i].is_final);
    }
    EXPECT_NEAR(f.changes[4].value, 1.0f, 1e-6f);
    EXPECT_TRUE(f.changes[4].is_final);
    EXPECT_NEAR(f.value(), 1.0f, 1e-6f);
}

// A press on the track sets the value at once and reports it as not final; the release then
// repeats it as final. Here 0.62 / 0.05 = 12.4 rounds to 12 steps, or 0.6.
TEST(Slider, ClickOnTrackJumpsAndEndsFinal) {
    SliderFixture f(0.0f);
    f.t.move_to({10 + 200 * 0.62f, 10});  // 0.62 snaps to 0.6
    f.t.press();
    f.t.release();
    ASSERT_EQ(f.changes.size(), 2u);
    EXPECT_NEAR(f.changes[0].value, 0.6f, 1e-6f);
    EXPECT_FALSE(f.changes[0].is_final);
    EXPECT_NEAR(f.changes[1].value, 0.6f, 1e-6f);
    EXPECT_TRUE(f.changes[1].is_final);
    EXPECT_NEAR(f.value(), 0.6f, 1e-6f);
}

// Pressing the thumb does not change the value, so there is no intermediate report. The release
// must still send a final one with the current value.
TEST(Slider, PressAndReleaseWithoutMovingStillEndsWithAFinalChange) {
    SliderFixture f(0.5f);
    f.t.move_to(f.t.computed(f.thumb).center());
    f.t.press();
    f.t.release();
    ASSERT_EQ(f.changes.size(), 1u);
    EXPECT_TRUE(f.changes[0].is_final);
    EXPECT_NEAR(f.changes[0].value, 0.5f, 1e-6f);
}

// First a right click on the track, then a left press outside the slider that is dragged onto it.
// A drag belongs to the node where it began, so neither changes anything.
TEST(Slider, OtherButtonsAndPressesElsewhereDoNothing) {
    SliderFixture f(0.0f);
    f.t.move_to({110, 10});
    f.t.press(MouseButton::Right);
    f.t.release(MouseButton::Right);
    f.t.move_to({600, 600});
    f.t.press();
    f.t.move_to({110, 10});
    f.t.release();
    EXPECT_TRUE(f.changes.empty());
}

TEST(Slider, QuantizeSnapsToStepRoundsToPrecisionAndClamps) {
    struct Row {
        float raw, start, end, step;
        int digits;
        float expected;
    };
    const Row rows[] = {
        {0.537f, 0, 1, 0.05f, 3, 0.55f},   {0.524f, 0, 1, 0.05f, 3, 0.5f},       {1.2f, 0, 1, 0.05f, 3, 1.0f},
        {-0.1f, 0, 1, 0.05f, 3, 0.0f},     {0.46f, 0, 1, 1.0f / 12, 3, 0.5f},    {0.1f, 0, 1, 1.0f / 12, 3, 0.083f},
        {0.12345f, 0, 1, 0.0f, 3, 0.123f}, {0.12345f, 0, 1, 0.0f, -1, 0.12345f}, {7.4f, 2, 10, 2.0f, 0, 8.0f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(slider_quantize(r.raw, SliderRange{r.start, r.end}, r.step, r.digits), r.expected, 1e-6f) << r.raw;
}

}  // namespace

namespace {

// A node above the slider that lets hits through must not swallow the press; one that blocks must.
TEST(Slider, PressThroughAnOverlayFollowsItsPickability) {
    struct Row {
        const char* name;
        Pickable overlay;
        bool moves;
    };
    for (const Row& r :
         {Row{"hover-only overlay", Pickable{false, true}, true}, Row{"ignored overlay", Pickable::ignore(), true},
          Row{"blocking overlay", Pickable{}, false}}) {
        SCOPED_TRACE(r.name);
        SliderFixture f(0.0f);
        Node cover;
        cover.position_type = PositionType::Absolute;
        cover.width = percent(100);
        cover.height = percent(100);
        const Entity overlay = f.t.spawn(cover);
        f.t.world().insert(overlay, GlobalZIndex{10}, r.overlay);
        f.t.frame();
        f.t.move_to({110, 10});  // the track at 0.5
        f.t.press();
        f.t.release();
        EXPECT_NEAR(f.value(), r.moves ? 0.5f : 0.0f, 1e-6f);
        EXPECT_EQ(f.changes.size(), r.moves ? 2u : 0u);
    }
}

}  // namespace
