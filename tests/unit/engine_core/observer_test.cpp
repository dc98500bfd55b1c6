#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core.hpp"

using namespace engine;

namespace {

struct Click {
    // Opts this type into bubbling; Focus has no such member and stays at its target.
    static constexpr bool bubbles = true;
    int button = 0;
};
struct Focus {
    int n = 0;
};
struct Log {
    std::vector<std::string> lines;
};

// Logs the entity whose observer is running, then the one first triggered. They differ once an
// event has bubbled, as in "root<-button".
ObserverFn<Click> record(std::string who, bool stop = false) {
    return [who, stop](On<Click>& on, SystemContext& cx) {
        auto& w = cx.world();
        w.resource_mut<Log>()->lines.push_back(who + " " + w.name_of(on.entity()) + "<-" + w.name_of(on.target()) +
                                               " b" + std::to_string(on->button));
        if (stop) on.propagate(false);
    };
}

}  // namespace

TEST(Observers, DeliveredAtOnceToTargetThenBubbleToAncestors) {
    World w;
    w.init_resource<Log>();
    Entity root = w.spawn(Name{"root"});
    Entity panel = w.spawn(Name{"panel"});
    Entity button = w.spawn(Name{"button"});
    w.set_parent(panel, root);
    w.set_parent(button, panel);
    observe<Click>(w, button, record("first"));
    observe<Click>(w, button, record("second"));
    observe<Click>(w, root, record("root"));
    observe<Focus>(w, panel,
                   [](On<Focus>&, SystemContext& cx) { cx.world().resource_mut<Log>()->lines.push_back("focus"); });

    EXPECT_EQ(trigger(w, button, Click{1}), 3u);
    EXPECT_EQ(w.resource<Log>().lines, (std::vector<std::string>{"first button<-button b1", "second button<-button b1",
                                                                 "root root<-button b1"}));
}

TEST(Observers, StopPropagationAndNonBubblingEvents) {
    World w;
    w.init_resource<Log>();
    Entity root = w.spawn(Name{"root"});
    Entity child = w.spawn(Name{"child"});
    w.set_parent(child, root);
    // Stopping here keeps the click from the root, whose observer would otherwise add a second
    // line.
    observe<Click>(w, child, record("child", /*stop=*/true));
    observe<Click>(w, root, record("root"));
    int focus_on_root = 0;
    observe<Focus>(w, root, [&](On<Focus>&, SystemContext&) { ++focus_on_root; });

    trigger(w, child, Click{2});
    EXPECT_EQ(w.resource<Log>().lines, (std::vector<std::string>{"child child<-child b2"}));
    EXPECT_EQ(trigger(w, child, Focus{}), 0u);  // Focus does not bubble
    EXPECT_EQ(focus_on_root, 0);
}

TEST(Observers, RemovedWithTheirEntityAndCommandsApplyAtFlush) {
    World w;
    w.init_resource<Log>();
    Entity root = w.spawn(Name{"root"});
    Entity child = w.spawn(Name{"child"});
    w.set_parent(child, root);
    observe<Click>(w, child, [](On<Click>& on, SystemContext& cx) {
        // Queued, so the entity and its observer outlive the call; the child is still alive until
        // flush_commands.
        cx.commands().despawn(on.entity());  // despawning itself from its own observer
        cx.commands().spawn(Name{"spawned"});
    });
    EXPECT_EQ(trigger(w, child, Click{}), 1u);
    EXPECT_TRUE(w.is_alive(child));
    w.flush_commands();
    EXPECT_FALSE(w.is_alive(child));
    EXPECT_TRUE(w.find_by_name("spawned"));
    EXPECT_EQ(trigger(w, child, Click{}), 0u);
    // Observing a dead entity is refused with a false result.
    EXPECT_FALSE(observe<Click>(w, child, record("x")));

    // Observers added through commands, and a deferred trigger.
    Commands cmd(w);
    // The id is usable before the entity is spawned for real, so the trigger can name it. The
    // flush applies spawn, observe and trigger in that order, and the new observer catches the
    // event.
    auto e = cmd.spawn(Name{"late"});
    e.observe<Click>(record("late"));
    cmd.trigger(e.id(), Click{5});
    w.flush_commands();
    EXPECT_EQ(w.resource<Log>().lines, (std::vector<std::string>{"late late<-late b5"}));
}

TEST(Observers, ClickInPreUpdateRequestsStateForTheSameFrame) {
    enum class Screen { A, B };
    App app;
    app.init_state(Screen::A);
    Entity button = app.world().spawn(Name{"button"});
    observe<Click>(app.world(), button, [](On<Click>&, SystemContext& cx) {
        // Applied when PreUpdate ends, ahead of StateTransition, so the enter action finds the
        // resource with 3 in it.
        cx.commands().insert_resource(Focus{3});
        set_next_state(cx.world(), Screen::B);
    });
    app.add_system(Phase::PreUpdate, [button](SystemContext& cx) {
        // The local flag limits the click to the first frame.
        if (!cx.local<bool>()) trigger(cx.world(), button, Click{});
        cx.local<bool>() = true;
    });
    // Starts at -1 so that an enter action that never ran cannot pass for one that did.
    int focus_seen_on_enter = -1;
    app.on_enter(Screen::B, [&](SystemContext& cx) { focus_seen_on_enter = cx.resource<Focus>().n; });
    app.update(std::chrono::milliseconds(16));
    EXPECT_EQ(app.world().resource<State<Screen>>().current, Screen::B);
    EXPECT_EQ(focus_seen_on_enter, 3);
}
