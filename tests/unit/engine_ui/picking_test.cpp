// Picking: pointer events reach the node under the cursor and bubble to its ancestors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_test_app.hpp"

namespace {

using namespace ui_test;

// Records every pointer event an entity's observers see, as "<kind>:<target name>".
struct Log {
    // Both vectors are filled in dispatch order, so a test can check sequence as well as content.
    std::vector<std::string> lines;
    // Filled only for event types that carry a button, so its indexes match those of lines only
    // while all the recorded kinds do.
    std::vector<MouseButton> buttons;
};

// Adds an observer for one event type on one entity. The lambda keeps a reference to log and the
// bare kind pointer, so both must outlive any event sent to that entity; the callers pass string
// literals and a Log local to the test.
template <class E>
void record(World& w, Entity observed, const char* kind, Log& log) {
    observe<E>(w, observed, [&log, kind](On<E>& on, SystemContext& cx) {
        // The target is the node that was hit, not the one observed. A click on the label that
        // bubbles to the button's observer is therefore logged as "click:label".
        log.lines.push_back(std::string(kind) + ":" + cx.world().name_of(on.target()));
        // Decided at compile time, so the same template also works for events without a button
        // member.
        if constexpr (requires { on->button; }) log.buttons.push_back(on->button);
    });
}

struct Menu {
    Entity root, button, label;
};

// A 200x60 button centred in the window (x 540..740, y 330..390) with a 100x20 label in its middle.
Menu spawn_menu(TestApp& t) {
    // The label ends up at x 590..690, y 350..370. So (640, 360) hits the label, while (550, 340)
    // hits the button alone.
    Menu m;
    m.root = t.spawn(centred_layout());
    Node b = sized(200, 60);
    b.justify_content = JustifyContent::Center;
    b.align_items = AlignItems::Center;
    m.button = t.spawn(b, m.root);
    t.world().insert(m.button, Button{}, Name{"button"});
    m.label = t.spawn(sized(100, 20), m.button);
    t.world().insert(m.label, Name{"label"});
    // Lays the menu out before returning, so that callers can aim at computed rectangles straight
    // away.
    t.frame();
    return m;
}

TEST(Picking, ClickOnLabelReachesButtonObserverWithTheMouseButton) {
    TestApp t;
    Menu m = spawn_menu(t);
    Log log;
    record<PointerClick>(t.world(), m.button, "click", log);
    record<PointerPress>(t.world(), m.button, "press", log);
    record<PointerRelease>(t.world(), m.button, "release", log);

    // The observers sit on the button, so these three events arrive only by bubbling up from the
    // label.
    t.click_at({640, 360});
    t.click_at({550, 340}, MouseButton::Right);  // on the button, off the label
    // The order matters too: press, release, then the click that the release completes.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"press:label", "release:label", "click:label", "press:button",
                                                   "release:button", "click:button"}));
    EXPECT_EQ(log.buttons, (std::vector<MouseButton>{MouseButton::Left, MouseButton::Left, MouseButton::Left,
                                                     MouseButton::Right, MouseButton::Right, MouseButton::Right}));
}

// A move and a click arriving in one frame act at the new position, whatever the plugin order.
TEST(Picking, ClickUsesTheCursorOfTheSameFrame) {
    // Both plugin orders are run because cursor, button and picking work share one frame here, and
    // the result must not depend on which plugin was added first.
    for (bool ui_first : {false, true}) {
        SCOPED_TRACE(ui_first ? "ui plugin first" : "window plugin first");
        TestApp t(1280, 720, ui_first);
        Menu m = spawn_menu(t);
        Log log;
        record<PointerClick>(t.world(), m.button, "click", log);
        // Parks the cursor off the button in an earlier frame. If the click used that old
        // position, it would miss and the log would stay empty.
        t.move_to({10, 10});
        // The inject calls only queue input. Position, press and release are all handled by the
        // single frame below.
        inject_cursor(t.world(), Vec2{640, 360});
        inject_mouse_button(t.world(), MouseButton::Left, ButtonState::Pressed);
        inject_mouse_button(t.world(), MouseButton::Left, ButtonState::Released);
        t.frame();
        EXPECT_EQ(log.lines, (std::vector<std::string>{"click:label"}));
    }
}

// Covers both halves: a press on the label released elsewhere, then a press elsewhere released on
// the label. Neither may count as a click.
TEST(Picking, ClickNeedsPressAndReleaseOnTheSameNode) {
    TestApp t;
    Menu m = spawn_menu(t);
    Log log;
    record<PointerClick>(t.world(), m.button, "click", log);
    t.move_to({640, 360});
    t.press();
    t.move_to({10, 10});
    t.release();
    t.move_to({10, 10});
    t.press();
    t.move_to({640, 360});
    t.release();
    EXPECT_TRUE(log.lines.empty());
}

TEST(Picking, OverlayBlocksUnlessNotPickable) {
    struct Row {
        const char* name;
        // Empty means that no Pickable component is inserted, which tests the default: such a node
        // blocks what lies under it.
        std::optional<Pickable> overlay;
        bool clicked;
    };
    for (const Row& r : {Row{"pickable overlay", std::nullopt, false}, Row{"ignored overlay", Pickable::ignore(), true},
                         Row{"hover-only overlay", Pickable{false, true}, true}}) {
        SCOPED_TRACE(r.name);
        TestApp t;
        Menu m = spawn_menu(t);
        Node cover;
        cover.position_type = PositionType::Absolute;
        cover.width = percent(100);
        cover.height = percent(100);
        const Entity overlay = t.spawn(cover);
        // Lifts the cover above the whole menu, so the click at the centre meets it before the
        // label.
        t.world().insert(overlay, GlobalZIndex{10});
        if (r.overlay) t.world().insert(overlay, *r.overlay);
        t.frame();
        Log log;
        record<PointerClick>(t.world(), m.button, "click", log);
        t.click_at({640, 360});
        EXPECT_EQ(!log.lines.empty(), r.clicked);
    }
}

TEST(Picking, HiddenOrUndisplayedButtonIsNotClicked) {
    struct Row {
        const char* name;
        // One flag per row. The label is never changed itself, so it must drop out of picking
        // through its ancestors.
        bool hide_button, hide_root, undisplay;
    };
    for (const Row& r : {Row{"hidden button", true, false, false}, Row{"hidden parent", false, true, false},
                         Row{"display none", false, false, true}}) {
        SCOPED_TRACE(r.name);
        TestApp t;
        Menu m = spawn_menu(t);
        if (r.hide_button) t.world().insert(m.button, Visibility::Hidden);
        if (r.hide_root) t.world().insert(m.root, Visibility::Hidden);
        if (r.undisplay) t.world().get_mut<Node>(m.button)->display = Display::None;
        t.frame();
        Log log;
        record<PointerClick>(t.world(), m.button, "click", log);
        // The root may still be hit when only the button is gone. Its observer also sees anything
        // bubbling up from the label or button, so a wrong hit shows up in the log even if the
        // button's observer stays silent.
        record<PointerClick>(t.world(), m.root, "root-click", log);
        t.click_at({640, 360});
        for (const std::string& l : log.lines) EXPECT_EQ(l.find(":label"), std::string::npos) << l;
        for (const std::string& l : log.lines) EXPECT_EQ(l.find(":button"), std::string::npos) << l;
    }
}

// An explicit Visible on the label overrides the Hidden it would inherit. The hidden button cannot
// be hit itself, yet it still receives the events that bubble from its child, so its observer logs
// exactly one click.
TEST(Picking, VisibleChildUnderHiddenParentIsPicked) {
    TestApp t;
    Menu m = spawn_menu(t);
    t.world().insert(m.button, Visibility::Hidden);
    t.world().insert(m.label, Visibility::Visible);
    t.frame();
    Log log;
    record<PointerClick>(t.world(), m.button, "click", log);
    t.click_at({550, 340});  // the hidden button itself
    t.click_at({640, 360});  // its visible label
    EXPECT_EQ(log.lines, (std::vector<std::string>{"click:label"}));
}

TEST(Picking, OverAndOutPairsFollowThePointer) {
    TestApp t;
    const Entity root = t.spawn(centred_layout());
    const Entity a = t.spawn(sized(100, 100), root);
    const Entity b = t.spawn(sized(100, 100), root);  // a: x 540..640, b: x 640..740, y 310..410
    t.world().insert(a, Name{"a"});
    t.world().insert(b, Name{"b"});
    // Hovered is put on the root, although the pointer first lands on a, to show that it counts
    // descendants.
    t.world().insert(root, Name{"root"}, Hovered{});
    t.frame();
    Log log;
    for (Entity e : {a, b}) {
        record<PointerOver>(t.world(), e, "over", log);
        record<PointerOut>(t.world(), e, "out", log);
    }
    t.move_to({600, 350});
    EXPECT_TRUE(t.world().get<Hovered>(root)->value);
    t.move_to({610, 350});  // still on a: nothing new
    t.move_to({700, 350});
    t.move_to({1200, 700});  // the root only
    // No cursor position stands for a pointer that is outside the window, which must clear the
    // hover state.
    inject_cursor(t.world(), std::nullopt);
    t.frame();
    // Leaving a is reported before entering b. The move within a adds no line, and neither a nor b
    // reports anything for the step from the root to no position.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"over:a", "out:a", "over:b", "out:b"}));
    EXPECT_FALSE(t.world().get<Hovered>(root)->value);
}

TEST(Picking, HoveredIncludesDescendants) {
    TestApp t;
    Menu m = spawn_menu(t);
    t.world().insert(m.button, Hovered{});
    t.world().insert(m.label, Hovered{});
    t.move_to({640, 360});
    EXPECT_TRUE(t.world().get<Hovered>(m.button)->value);
    EXPECT_TRUE(t.world().get<Hovered>(m.label)->value);
    // Moves from the label to the bare part of the button: the label loses its hover while the
    // button keeps it.
    t.move_to({550, 340});
    EXPECT_TRUE(t.world().get<Hovered>(m.button)->value);
    EXPECT_FALSE(t.world().get<Hovered>(m.label)->value);
}

TEST(Picking, ClickObserverStateRequestTakesEffectInTheSameFrame) {
    enum class S { A, B };
    TestApp t;
    t.app.init_state(S::A);
    Menu m = spawn_menu(t);
    // The observer only requests the state. No extra frame runs after the release, so the final
    // check passes only if the transition is applied later in the frame that delivered the click.
    observe<PointerClick>(t.world(), m.button, [](On<PointerClick>&, SystemContext& cx) {
        cx.world().resource_mut<NextState<S>>()->set(S::B);
    });
    t.move_to({640, 360});
    t.press();
    t.release();
    EXPECT_EQ(t.world().resource<State<S>>().get(), S::B);
}

}  // namespace
