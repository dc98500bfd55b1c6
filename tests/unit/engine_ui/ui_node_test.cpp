// UI nodes in the world: computed layout, scale, scrolling, stacking, visibility and the draw list.

#include <gtest/gtest.h>

#include "ui_test_app.hpp"

namespace {

using namespace ui_test;

const std::vector<UiDrawItem>& items(TestApp& t) {
    return t.world().resource<UiDrawList>().items;
}

TEST(UiNode, ComputedNodeIsInPhysicalPixelsWithTheUiScale) {
    TestApp t(1280, 720);
    t.world().insert_resource(UiScale{1.5f});
    const Entity root = t.spawn(centred_layout());
    Node b = sized(100, 40);
    // Pixel values are multiplied by the scale of 1.5, so the border becomes 3 and the padding 6.
    // The size stays 150 x 60 because width and height include both.
    b.border = UiRect::horizontal(px(2));
    b.padding = UiRect::all(px(4));
    const Entity box = t.spawn(b, root);
    Node w = b;
    // A tenth of the 1280 px window is 128 physical pixels, whatever the UI scale. The height is
    // still in px and does scale, to 60.
    w.width = vw(10);  // not scaled
    const Entity wide = t.spawn(w, root);
    t.frame();
    const ComputedNode& c = t.computed(box);
    EXPECT_EQ(c.size, (Vec2{150, 60}));
    EXPECT_FLOAT_EQ(c.border.left, 3.0f);
    EXPECT_FLOAT_EQ(c.padding.top, 6.0f);
    EXPECT_FLOAT_EQ(c.scale, 1.5f);
    EXPECT_EQ(t.computed(wide).size, (Vec2{128, 60}));
    // The two boxes form a centred row of 150 + 128 = 278 px, so the first starts at x 501;
    // vertically, (720 - 60) / 2 = 330.
    EXPECT_EQ(c.position, (Vec2{(1280 - 278) / 2.0f, 330}));
    EXPECT_TRUE(c.visible);

    // A window resize lays everything out again.
    inject_resize(t.world(), 1000, 500);
    t.frame();
    // The vw box follows the new window and shrinks to 100 px, making the row 250 px wide and
    // moving its start to 375. The scaled box keeps its 150 px.
    EXPECT_EQ(t.computed(box).position, (Vec2{(1000 - 250) / 2.0f, 220}));
}

TEST(UiNode, ScrollPositionIsClampedAndWrittenBack) {
    TestApp t;
    Node list = sized(100, 100);
    list.flex_direction = FlexDirection::Column;
    list.overflow = Overflow::scroll_y();
    const Entity l = t.spawn(list);
    // Deliberately too far. Five rows of 40 px make 200 px of content in a 100 px list, so the
    // largest valid offset is 100.
    t.world().insert(l, ScrollPosition{0, 500});
    Entity first;
    for (int i = 0; i < 5; ++i) {
        Node row = sized(100, 40);
        // Otherwise the rows would shrink to fit the list and there would be nothing to scroll.
        row.flex_shrink = 0;
        const Entity r = t.spawn(row, l);
        if (i == 0) first = r;
    }
    t.frame();
    // The clamped offset is written to the component itself, so later code starts from the real
    // position and not from 500.
    EXPECT_FLOAT_EQ(t.world().get<ScrollPosition>(l)->y, 100.0f);
    EXPECT_FLOAT_EQ(t.computed(first).position.y, -100.0f);
    // The first row now spans y -100..-60. The point (50, -80) lies inside that rectangle, so only
    // the clip can reject it.
    ASSERT_TRUE(t.computed(first).clip.has_value());
    EXPECT_FLOAT_EQ(t.computed(first).clip->height, 100.0f);
    // Outside the clip nothing is hit.
    EXPECT_FALSE(t.computed(first).contains({50, -80}));

    // The lower bound works the same way: a negative offset is written back as 0.
    t.world().insert(l, ScrollPosition{0, -20});
    t.frame();
    EXPECT_FLOAT_EQ(t.world().get<ScrollPosition>(l)->y, 0.0f);
}

TEST(UiNode, UnchangedFrameDoesNotRewriteResults) {
    TestApp t;
    const Entity root = t.spawn(centred_layout());
    const Entity box = t.spawn(sized(10, 10), root);
    t.world().insert(box, BackgroundColor{Color::white()});
    t.frame();
    // A second frame lets any follow-up work settle before the ticks are taken as the baseline.
    t.frame();
    const auto ticks = t.world().component_ticks<ComputedNode>(box);
    const auto list_ticks = t.world().resource_ticks<UiDrawList>();
    t.frame();
    t.frame();
    // Equal ticks prove that the component was not written at all, not merely that it was
    // rewritten with equal values. Systems that react to changes depend on this.
    EXPECT_EQ(t.world().component_ticks<ComputedNode>(box)->changed, ticks->changed);
    EXPECT_EQ(t.world().resource_ticks<UiDrawList>()->changed, list_ticks->changed);

    // Shows that the skipping above is not permanent: one changed Node is enough to bring the
    // layout back.
    t.world().get_mut<Node>(box)->width = px(20);
    t.frame();
    EXPECT_FLOAT_EQ(t.computed(box).size.x, 20.0f);
}

TEST(UiNode, StackingFollowsZIndexAndGlobalZIndex) {
    TestApp t;
    const Entity root = t.spawn(centred_layout());
    const Entity a = t.spawn(sized(10, 10), root);
    const Entity b = t.spawn(sized(10, 10), root);
    const Entity c = t.spawn(sized(10, 10), root);
    // ZIndex sorts only among siblings. It puts a above b and c, but not above the other root,
    // although that has no index of its own.
    t.world().insert(a, ZIndex{5});
    // A child of c, yet GlobalZIndex takes it out of its parent's place in the order and stacks it
    // against the roots.
    const Entity lifted = t.spawn(sized(10, 10), c);
    t.world().insert(lifted, GlobalZIndex{1});
    const Entity other_root = t.spawn(sized(10, 10));
    t.frame();
    auto idx = [&](Entity e) { return t.computed(e).stack_index; };
    // root, b, c, a (ZIndex 5 among siblings), other root, then the lifted node above every root.
    EXPECT_LT(idx(root), idx(b));
    EXPECT_LT(idx(b), idx(c));
    EXPECT_LT(idx(c), idx(a));
    EXPECT_LT(idx(a), idx(other_root));
    EXPECT_LT(idx(other_root), idx(lifted));
}

TEST(UiNode, DrawListHasBoxesWithBordersRadiiAndImagesInOrder) {
    TestApp t;
    Node n = sized(40, 20);
    // Four different widths, so that a swapped side would show in the draw item.
    n.border = UiRect{px(1), px(2), px(3), px(4)};
    const Entity box = t.spawn(n);
    const Color red = Color::linear(1, 0, 0), green = Color::linear(0, 1, 0);
    // A radius of 100 cannot fit a 40 x 20 box. It is limited to half the shorter side, 10. The
    // alternating colours reveal a mix-up between neighbouring sides.
    t.world().insert(box, BackgroundColor{red}, BorderColor{red, green, red, green}, BorderRadius::all(px(100)));
    Node img = sized(16, 16);
    img.position_type = PositionType::Absolute;
    img.left = px(50);
    const Entity image = t.spawn(img);
    Handle<Image> handle = t.world().resource_mut<Assets<Image>>()->add(Image::from_rgba8(1, 1, {255, 255, 255, 255}));
    // The last flag asks for a vertical flip, which has to reach the draw item unchanged.
    t.world().insert(image, ImageNode{handle, Color::white(), false, true});
    const Entity hidden = t.spawn(sized(5, 5));
    t.world().insert(hidden, BackgroundColor{green}, Visibility::Hidden);
    const Entity clear = t.spawn(sized(5, 5));  // no colours: nothing drawn
    (void)clear;
    t.frame();

    // Four nodes are spawned but only two give items: the hidden one is skipped despite its
    // colour, and the one without colours has nothing to draw. This must hold before the items are
    // indexed below.
    ASSERT_EQ(items(t).size(), 2u);
    const auto* rr = std::get_if<UiRoundedRect>(&items(t)[0].shape);
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(rr->rect, (UiRectF{0, 0, 40, 20}));
    EXPECT_EQ(rr->background, red);
    EXPECT_EQ(rr->border_widths, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(rr->border_colors[1], green);
    EXPECT_EQ(rr->corner_radii, (std::array<float, 4>{10, 10, 10, 10}));  // clamped to half the smaller side
    const auto* im = std::get_if<UiImage>(&items(t)[1].shape);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->rect, (UiRectF{50, 0, 16, 16}));
    EXPECT_TRUE(im->flip_y);
    EXPECT_EQ(im->image, handle);
}

TEST(UiNode, TextIsMeasuredWrappedAndJustified) {
    TestApp t;
    ASSERT_TRUE(t.load_default_font());
    Node col;
    col.width = px(300);
    col.flex_direction = FlexDirection::Column;
    const Entity root = t.spawn(col);
    const Entity one = t.spawn(Node{}, root);
    t.world().insert(one, Text{"Hello"}, TextFont{Handle<Font>{}, 20.0f},
                     TextBlock{JustifyText::Center, LineBreak::WordBoundary}, TextColor{Color::linear(0, 0, 1)});
    Node narrow;
    narrow.width = px(60);
    const Entity wrapped = t.spawn(narrow, root);
    t.world().insert(wrapped, Text{"many words here"}, TextFont{Handle<Font>{}, 20.0f});
    t.frame();

    const ComputedNode& c1 = t.computed(one);
    EXPECT_FLOAT_EQ(c1.size.x, 300.0f);                        // stretched across the column
    EXPECT_NEAR(c1.size.y, 24.0f, 0.01f);                      // one line of 1.2 x 20 px
    EXPECT_GT(t.computed(wrapped).size.y, 2 * 24.0f - 0.01f);  // wrapped to at least two lines
    const UiGlyphRun* run = nullptr;
    for (const UiDrawItem& i : items(t))
        if (const auto* g = std::get_if<UiGlyphRun>(&i.shape); g && g->glyphs.size() == 5) run = g;
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->color, Color::linear(0, 0, 1));
    EXPECT_FLOAT_EQ(run->font_size, 20.0f);
    EXPECT_GT(run->origin.x, 100.0f);  // centred in the 300 px row
    EXPECT_LT(run->origin.x, 150.0f);

    // The UI scale multiplies font sizes.
    t.world().insert_resource(UiScale{2.0f});
    t.frame();
    EXPECT_NEAR(t.computed(one).size.y, 48.0f, 0.01f);
}

}  // namespace

namespace {

TEST(UiNode, TextWaitingForItsFontIsLaidOutWhenTheFontArrives) {
    TestApp t;
    const Entity text = t.world().spawn(Text{"Hello"});  // a text is a UI node even without Node
    t.frame();
    t.frame();
    // Without a font the text cannot be measured, so it takes no space, but it already has a
    // computed node.
    EXPECT_EQ(t.computed(text).size, (Vec2{0, 0}));
    // The ticks are taken after two frames, when the waiting text should no longer cause any
    // writes.
    const auto before = t.world().component_ticks<ComputedNode>(text)->changed;
    const auto list_before = t.world().resource_ticks<UiDrawList>()->changed;
    t.frame();
    EXPECT_EQ(t.world().resource_ticks<UiDrawList>()->changed, list_before);  // no pass while nothing arrives
    EXPECT_EQ(t.world().component_ticks<ComputedNode>(text)->changed, before);
    ASSERT_TRUE(t.load_default_font());
    // Nothing on the entity has changed since the last frame. The arrival of the font alone must
    // trigger the new layout.
    t.frame();
    EXPECT_NEAR(t.computed(text).size.y, 24.0f, 0.01f);
    EXPECT_GT(t.computed(text).size.x, 20.0f);
}

}  // namespace

namespace {

TEST(UiNode, ItemsGoToTheCameraSharingTheNodesRenderLayers) {
    TestApp t;
    Camera ui_cam;
    ui_cam.order = 2;
    Camera hud_cam;
    hud_cam.order = 3;
    const Entity ui = t.world().spawn(ui_cam, Transform{}, RenderLayers::layer(2));
    t.world().spawn(hud_cam, Transform{}, RenderLayers::layer(3));
    auto box = [&](std::optional<RenderLayers> layers, Entity parent) {
        const Entity e = t.spawn(sized(10, 10), parent);
        t.world().insert(e, BackgroundColor{Color::white()});
        if (layers) t.world().insert(e, *layers);
        return e;
    };
    const Entity on_ui = box(RenderLayers::layer(2), Entity::null());
    box(std::nullopt, on_ui);                     // inherits its parent's camera
    box(std::nullopt, Entity::null());            // the default UI camera
    box(RenderLayers::layer(5), Entity::null());  // no camera has layer 5: the default one
    t.frame();
    ASSERT_EQ(items(t).size(), 4u);
    EXPECT_EQ(items(t)[0].camera, ui);
    EXPECT_EQ(items(t)[1].camera, ui);
    EXPECT_TRUE(items(t)[2].camera.is_null());
    EXPECT_TRUE(items(t)[3].camera.is_null());
}

}  // namespace

namespace {

// Each edge is rounded by itself and the drawn size is the distance between the rounded edges. The
// same 10.5 px length is thus drawn 10 px wide and 11 px high. Boxes that share an edge in the
// layout also share it on screen, without gap or overlap.
TEST(UiNode, DrawnBoxesSnapToWholePixelsWhileLayoutKeepsFractions) {
    TestApp t;
    t.world().insert_resource(UiScale{1.5f});
    Node n = sized(7, 7);  // 10.5 x 10.5 physical
    n.position_type = PositionType::Absolute;
    n.left = px(3);  // 4.5
    const Entity a = t.spawn(n);
    t.world().insert(a, BackgroundColor{Color::white()});
    t.frame();
    EXPECT_FLOAT_EQ(t.computed(a).position.x, 4.5f);
    EXPECT_FLOAT_EQ(t.computed(a).size.x, 10.5f);
    const auto* rr = std::get_if<UiRoundedRect>(&items(t).at(0).shape);
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(rr->rect, (UiRectF{5, 0, 10, 11}));  // edges 4.5 -> 5 and 15 -> 15; 0 and 10.5 -> 11
}

}  // namespace

namespace {

TEST(UiNode, ChangedTextIsMeasuredAndDrawnAnew) {
    TestApp t;
    ASSERT_TRUE(t.load_default_font());
    const Entity e = t.world().spawn(Text{"Hi"}, TextFont{Handle<Font>{}, 20.0f});
    t.frame();
    const float short_w = t.computed(e).size.x;
    // Returns the glyph count of the first text run, or 0 if none is drawn. The list is read anew
    // on every call, so it reflects the latest frame.
    auto glyphs = [&] {
        for (const UiDrawItem& i : items(t))
            if (const auto* g = std::get_if<UiGlyphRun>(&i.shape)) return g->glyphs.size();
        return std::size_t{0};
    };
    EXPECT_EQ(glyphs(), 2u);
    t.world().get_mut<Text>(e)->text = "Hi there";
    t.frame();
    EXPECT_GT(t.computed(e).size.x, short_w * 2);
    // "Hi there" has eight characters but seven glyphs, as the space draws none.
    EXPECT_EQ(glyphs(), 7u);
    // Changes only the font component and leaves the text alone; the line height must become 1.2 x
    // 40 = 48.
    t.world().get_mut<TextFont>(e)->font_size = 40.0f;
    t.frame();
    EXPECT_NEAR(t.computed(e).size.y, 48.0f, 0.01f);
    t.world().get_mut<Text>(e)->text = "Hi";
    t.frame();
    // Back to the first text at twice the font size, so the width should double. The 1 px
    // tolerance leaves room for rounding in the measurement.
    EXPECT_NEAR(t.computed(e).size.x, short_w * 2, 1.0f);
    EXPECT_EQ(glyphs(), 2u);
}

}  // namespace

namespace {

TEST(UiNode, TextSizedByItsContentStaysOnOneLineWhereverSnappingFallsIt) {
    TestApp t;
    ASSERT_TRUE(t.load_default_font());
    Node n;
    n.position_type = PositionType::Absolute;
    const Entity e = t.spawn(n);
    // The node has no width of its own, so the text's measured width becomes the box width, with
    // no room to spare. Losing even a fraction of a pixel could push the second word onto a new
    // line.
    t.world().insert(e, Text{"Music volume"}, TextFont{Handle<Font>{}, 21.0f});
    for (int tenth = 0; tenth < 10; ++tenth) {
        SCOPED_TRACE(tenth);
        // Moves the left edge from 10.0 to 10.9 in tenths, so that the two edges round in
        // different combinations and the snapped width varies.
        t.world().get_mut<Node>(e)->left = px(10.0f + 0.1f * static_cast<float>(tenth));
        t.frame();
        const UiGlyphRun* run = nullptr;
        for (const UiDrawItem& i : items(t))
            if (const auto* g = std::get_if<UiGlyphRun>(&i.shape)) run = g;
        ASSERT_NE(run, nullptr);
        for (const auto& g : run->glyphs) EXPECT_EQ(g.line, 0u);
    }
}

}  // namespace

namespace {

// Removing a component leaves no change mark; the layout must still notice it.
TEST(UiNode, RemovingAComponentIsLaidOutAndDrawnAnew) {
    struct Row {
        const char* name;
        bool hidden;
        void (*remove)(World&, Entity box);
        std::size_t items_after;  // the box draws its background and image, the other box its background
        bool visible_after;
    };
    const Row rows[] = {
        {"background colour", false, [](World& w, Entity e) { w.remove<BackgroundColor>(e); }, 2, true},
        {"hidden visibility", true, [](World& w, Entity e) { w.remove<Visibility>(e); }, 3, true},
        {"image", false, [](World& w, Entity e) { w.remove<ImageNode>(e); }, 2, true},
        {"node of an image leaf", false, [](World& w, Entity e) { w.remove<Node>(e); }, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestApp t;
        const Entity box = t.spawn(sized(10, 10));
        const Entity other = t.spawn(sized(10, 10));
        t.world().insert(other, BackgroundColor{Color::white()});
        const Handle<Image> handle =
            t.world().resource_mut<Assets<Image>>()->add(Image::from_rgba8(1, 1, {255, 255, 255, 255}));
        t.world().insert(box, BackgroundColor{Color::white()}, ImageNode{handle});
        if (r.hidden) t.world().insert(box, Visibility::Hidden);
        t.frame();
        const std::size_t before = items(t).size();
        r.remove(t.world(), box);
        t.frame();
        EXPECT_NE(items(t).size(), before);
        EXPECT_EQ(items(t).size(), r.items_after);
        EXPECT_EQ(t.computed(box).visible, r.visible_after);
    }
}

// A camera that stops drawing to the window (or changes order) hands its nodes to the next one.
TEST(UiNode, NodesFollowCameraActivationOrderAndTarget) {
    struct Row {
        const char* name;
        void (*change)(World&, Entity camera);
        // False only for the multisampling row, a camera change that has no bearing on where nodes
        // are drawn.
        bool moves_to_low;
    };
    const Row rows[] = {
        {"deactivated", [](World& w, Entity c) { w.get_mut<Camera>(c)->is_active = false; }, true},
        {"reordered below", [](World& w, Entity c) { w.get_mut<Camera>(c)->order = 1; }, true},
        {"drawing to an image",
         [](World& w, Entity c) {
             const Handle<Image> target = w.resource_mut<Assets<Image>>()->add(Image::from_rgba8(1, 1, {0, 0, 0, 0}));
             w.get_mut<Camera>(c)->target = RenderTarget::to_image(target);
         },
         true},
        {"layers changed", [](World& w, Entity c) { w.insert(c, RenderLayers::layer(4)); }, true},
        {"multisampling changed", [](World& w, Entity c) { w.get_mut<Camera>(c)->msaa_samples = 4; }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestApp t;
        Camera low, high;
        low.order = 2;
        // Both cameras share layer 2 with the box, and the one with the higher order gets it.
        // "Reordered below" sets this to 1, under the 2 of the other camera.
        high.order = 3;
        const Entity lo = t.world().spawn(low, Transform{}, RenderLayers::layer(2));
        const Entity hi = t.world().spawn(high, Transform{}, RenderLayers::layer(2));
        const Entity box = t.spawn(sized(10, 10));
        t.world().insert(box, BackgroundColor{Color::white()}, RenderLayers::layer(2));
        t.frame();
        ASSERT_EQ(items(t).size(), 1u);
        // Confirms the starting camera, since otherwise a box that was on the low camera all along
        // would pass the rows that expect a move.
        ASSERT_EQ(items(t)[0].camera, hi);
        r.change(t.world(), hi);
        t.frame();
        ASSERT_EQ(items(t).size(), 1u);
        EXPECT_EQ(items(t)[0].camera, r.moves_to_low ? lo : hi);
    }
}

// An image leaf sized on one axis keeps the image's proportions; an own aspect ratio wins.
TEST(UiNode, ImageLeafKeepsTheImageAspectRatio) {
    struct Row {
        const char* name;
        Val width, height;
        std::optional<float> ratio;
        Vec2 size;
    };
    const Row rows[] = {
        {"natural size", auto_val(), auto_val(), std::nullopt, {40, 20}},
        {"width only, larger", px(200), auto_val(), std::nullopt, {200, 100}},
        {"width only, smaller", px(10), auto_val(), std::nullopt, {10, 5}},
        {"height only", auto_val(), px(50), std::nullopt, {100, 50}},
        {"both given", px(30), px(30), std::nullopt, {30, 30}},
        {"own ratio", px(90), auto_val(), 3.0f, {90, 30}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TestApp t;
        const Entity root = t.spawn(Node{});  // a row that neither stretches nor shrinks the image
        Node n;
        n.width = r.width;
        n.height = r.height;
        n.aspect_ratio = r.ratio;
        n.align_self = AlignSelf::Start;
        const Entity e = t.spawn(n, root);
        const Handle<Image> handle = t.world().resource_mut<Assets<Image>>()->add(
            Image::from_rgba8(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 255)));
        t.world().insert(e, ImageNode{handle});
        t.frame();
        EXPECT_EQ(t.computed(e).size, r.size);
    }
}

}  // namespace
