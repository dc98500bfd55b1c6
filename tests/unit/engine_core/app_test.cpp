#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core.hpp"

using namespace engine;
using namespace std::chrono_literals;

namespace {

struct Score {
    int value = 0;
    friend bool operator==(const Score&, const Score&) = default;
};
struct Marker {};
struct Trace {
    std::vector<std::string> lines;
};
enum class Screen { Menu, Play, Pause };

void note(SystemContext& cx, std::string s) {
    cx.world().resource_mut<Trace>()->lines.push_back(std::move(s));
}
const std::vector<std::string>& lines(App& app) {
    return app.world().resource<Trace>().lines;
}

// Captures the text by value because the returned system outlives this call.
SystemFn noting(std::string s) {
    return [s](SystemContext& cx) { note(cx, s); };
}

// Function systems; their names come from the functions (the anonymous namespace left out).
namespace probe {
void first(SystemContext& cx) {
    note(cx, "first");
}
void second(SystemContext& cx) {
    note(cx, "second");
}
void third(SystemContext& cx) {
    note(cx, "third");
}
void never_added(SystemContext&) {}
template <class T>
void typed(SystemContext& cx) {
    note(cx, "typed");
}
void scoring(App& app) {
    app.init_resource<Score>();
    app.add_system(
        Phase::Update, [](SystemContext& cx) { cx.resource_mut<Score>()->value++; }, "score");
}
}  // namespace probe

}  // namespace

TEST(AppPhases, StartupOnceThenPhasesInFixedOrder) {
    App app;
    app.init_resource<Trace>();
    // Registered out of order on purpose.
    app.add_system(Phase::Last, noting("last"));
    app.add_system(Phase::Update, noting("update"));
    app.add_system(Phase::PostUpdate, noting("post"));
    app.add_system(Phase::FixedUpdate, noting("fixed"));
    app.add_system(Phase::StateTransition, noting("transition"));
    app.add_system(Phase::PreUpdate, noting("pre"));
    app.add_system(Phase::First, noting("first"));
    app.add_system(Phase::Startup, noting("startup"));
    // Exactly one fixed step of 1/64 s, so "fixed" runs in this frame. The next update adds no
    // time, so its list lacks "fixed" as well as "startup".
    app.update(15625us);
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"startup", "first", "pre", "transition", "fixed", "update", "post",
                                                    "last", "first", "pre", "transition", "update", "post", "last"}));
}

TEST(AppSystems, RegistrationOrderUnlessOrdered) {
    App app;
    app.init_resource<Trace>();
    // Names a system that is registered only two lines later, so constraints have to be resolved
    // after registration. Here "a" and "b" are both blocked at first: "c" runs, which frees "a",
    // then "d" runs, which frees "b".
    app.add_system(Phase::Update, noting("a"), "a").after("c");
    app.add_system(Phase::Update, noting("b"), "b");
    app.add_system(Phase::Update, noting("c"), "c");
    app.add_system(Phase::Update, noting("d"), "d").before("b");
    app.add_systems(Phase::Update, {{"x", noting("x")}, {"y", noting("y")}});
    // chain() orders the group as listed, p3, p1, p2. Putting p0 before p3 therefore puts it ahead
    // of the whole chain, although it was registered last.
    app.add_systems(Phase::PostUpdate, {{"p3", noting("p3")}, {"p1", noting("p1")}, {"p2", noting("p2")}}).chain();
    app.add_system(Phase::PostUpdate, noting("p0"), "p0").before("p3");
    // Among systems free to run, the earliest registered goes first.
    EXPECT_EQ(app.system_order(Phase::Update), (std::vector<std::string>{"c", "a", "d", "b", "x", "y"}));
    EXPECT_EQ(app.system_order(Phase::PostUpdate), (std::vector<std::string>{"p0", "p3", "p1", "p2"}));
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"c", "a", "d", "b", "x", "y", "p0", "p3", "p1", "p2"}));
}

TEST(AppSystemsDeath, OrderingCycleIsACheckedFailure) {
    App app;
    app.add_system(
           Phase::Update, [](SystemContext&) {}, "a")
        .after("b");
    app.add_system(
           Phase::Update, [](SystemContext&) {}, "b")
        .after("a");
    EXPECT_DEATH(app.update(0us), "cycle");
}

TEST(AppSystems, FunctionSystemsAreNamedAfterTheFunctionAndOrderedByIt) {
    App app;
    app.init_resource<Trace>();
    app.init_state(Screen::Menu);
    // The target of an ordering may be added later, by another plugin.
    app.add_system<probe::second>(Phase::Update).after(probe::first);
    app.add_system<probe::first>(Phase::Update);
    app.add_system<probe::third>(Phase::Update).before(probe::second);
    app.add_systems<probe::third, probe::first>(Phase::PostUpdate).chain();
    app.add_system<probe::typed<Marker>>(Phase::Last).after("probe::first");
    app.add_system<probe::first>(Phase::Last);
    app.on_enter<probe::second>(Screen::Play);
    app.on_exit<probe::third>(Screen::Menu);
    EXPECT_EQ(app.system_order(Phase::Update),
              (std::vector<std::string>{"probe::first", "probe::third", "probe::second"}));
    EXPECT_EQ(app.system_order(Phase::PostUpdate), (std::vector<std::string>{"probe::third", "probe::first"}));
    const auto last = app.system_order(Phase::Last);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0], "probe::first");
    EXPECT_TRUE(last[1].starts_with("probe::typed")) << last[1];  // template arguments as the compiler writes them
    app.update(0us);
    set_next_state(app.world(), Screen::Play);
    app.update(0us);
    EXPECT_EQ(lines(app),
              (std::vector<std::string>{"first", "third", "second", "third", "first", "first", "typed", "third",
                                        "second", "first", "third", "second", "third", "first", "first", "typed"}));
}

TEST(AppSystemsDeath, AnOrderingReferenceToNoSystemOrACycleFailsWhenTheAppStarts) {
    struct Case {
        const char* what;
        std::function<void(App&)> build;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unknown name", [](App& app) { app.add_system<probe::first>(Phase::Update).after("fold_input"); },
         "Update: probe::first runs after \"fold_input\", which is not a system of this schedule"},
        {"function of another phase",
         [](App& app) {
             app.add_system<probe::first>(Phase::PreUpdate);
             app.add_system<probe::second>(Phase::Update).before(probe::first);
         },
         "Update: probe::second runs before probe::first, which is not a system of this schedule"},
        {"function never added",
         [](App& app) { app.add_system<probe::first>(Phase::Update).after(probe::never_added); },
         "probe::first runs after a function never added as a system"},
        {"in the actions of a state not entered yet",
         [](App& app) {
             app.init_state(Screen::Menu);
             app.add_system<probe::second>(Phase::Update);
             app.on_enter<probe::first>(Screen::Pause).after(probe::second);
         },
         "OnEnter: probe::first runs after probe::second, which is not"},
        {"cycle",
         [](App& app) {
             app.add_system<probe::first>(Phase::Last).after(probe::second);
             app.add_system<probe::second>(Phase::Last).after(probe::third);
             app.add_system<probe::third>(Phase::Last).after(probe::first);
         },
         "Last: the after/before constraints form a cycle through probe::first, probe::second, probe::third"},
    };
    for (const auto& c : cases) {
        EXPECT_DEATH(
            {
                App app;
                app.init_resource<Trace>();
                c.build(app);
                app.update(0us);
            },
            c.message)
            << c.what;
    }
}

TEST(AppSystems, LocalStatePersistsPerSystem) {
    App app;
    app.init_resource<Trace>();
    // One lambda is registered under two names. The counts a1, b1, a2, b2 show that local storage
    // belongs to the registered system, not to the function, and starts from zero.
    auto counter = [](SystemContext& cx) { note(cx, cx.name() + std::to_string(++cx.local<int>())); };
    app.add_system(Phase::Update, counter, "a");
    app.add_system(Phase::Update, counter, "b");
    app.update(0us);
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(AppConditions, GateSystemsAndCombine) {
    struct Flag {};
    App app;
    app.init_resource<Trace>();
    app.init_state(Screen::Menu);
    app.add_system(Phase::Update, noting("exists"), "exists").run_if(resource_exists<Flag>());
    app.add_system(Phase::Update, noting("changed"), "changed").run_if(resource_changed<Score>());
    app.add_system(Phase::Update, noting("any"), "any").run_if(any_with_component<Marker>());
    app.add_system(Phase::Update, noting("menu"), "menu").run_if(in_state(Screen::Menu));
    app.add_system(Phase::Update, noting("and"), "and").run_if(in_state(Screen::Menu) && resource_exists<Flag>());
    app.add_system(Phase::Update, noting("or"), "or").run_if(in_state(Screen::Play) || resource_exists<Flag>());
    app.add_system(Phase::Update, noting("not"), "not").run_if(!resource_exists<Flag>());

    // One frame of the scenario: a change made to the world before the update, and the systems
    // expected to run in it, in registration order.
    struct Step {
        std::function<void(World&)> before;
        std::vector<std::string> ran;
    };
    // The steps share one App, so their effects add up. The Marker spawned in the sixth step still
    // lets "any" run in the seventh, where removing Flag brings "not" back and a missing Score
    // counts as unchanged.
    std::vector<Step> steps = {
        {[](World&) {}, {"menu", "not"}},
        {[](World& w) { w.insert_resource(Score{1}); }, {"changed", "menu", "not"}},
        {[](World&) {}, {"menu", "not"}},  // unchanged since the condition last ran
        {[](World& w) { w.resource_mut<Score>()->value = 2; }, {"changed", "menu", "not"}},
        {[](World& w) { w.insert_resource(Flag{}); }, {"exists", "menu", "and", "or"}},
        {[](World& w) { w.spawn(Marker{}); }, {"exists", "any", "menu", "and", "or"}},
        {[](World& w) {
             w.remove_resource<Flag>();
             w.remove_resource<Score>();
         },
         {"any", "menu", "not"}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Drops the lines of the previous step so that each comparison covers a single frame.
        app.world().resource_mut<Trace>()->lines.clear();
        steps[i].before(app.world());
        app.update(0us);
        EXPECT_EQ(lines(app), steps[i].ran) << "step " << i;
    }
}

TEST(AppConditions, GroupConditionIsEvaluatedOncePerFrameForAllItsSystems) {
    struct Resized {};
    App app;
    app.init_resource<Trace>();
    app.add_message<Resized>();
    app.add_systems(Phase::Update, {{"zoom", noting("zoom")}, {"minimap", noting("minimap")}})
        .run_if(on_message<Resized>());
    Condition shared = on_message<Resized>();  // one value given to two systems: each gets its own cursor
    app.add_system(Phase::Update, noting("alone"), "alone").run_if(shared);
    app.add_system(Phase::Update, noting("alone2"), "alone2").run_if(shared);
    app.world().write_message(Resized{});
    app.world().write_message(Resized{});
    app.update(0us);
    app.update(0us);  // messages already read by both conditions
    EXPECT_EQ(lines(app), (std::vector<std::string>{"zoom", "minimap", "alone", "alone2"}));
}

TEST(AppChangeDetection, AddedAndChangedRelativeToEachSystemsLastRun) {
    App app;
    struct Seen {
        std::vector<std::string> lines;
    };
    app.init_resource<Seen>();
    auto watcher = [](SystemContext& cx) {
        for (auto [s] : cx.query<const Score>(Added<Score>{}))
            cx.world().resource_mut<Seen>()->lines.push_back(cx.name() + ":added" + std::to_string(s.value));
        for (auto [s] : cx.query<const Score>(Changed<Score>{}))
            cx.world().resource_mut<Seen>()->lines.push_back(cx.name() + ":changed" + std::to_string(s.value));
    };
    app.add_system(Phase::PreUpdate, watcher, "early");
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            auto& step = cx.local<int>();
            ++step;
            if (step == 1) cx.commands().spawn(Score{1});
            if (step == 2) {
                auto [e] = *cx.query<Entity>(With<Score>{}).single();
                cx.world().insert(e, Score{2});  // re-insert
            }
            if (step == 3)
                for (auto [s] : cx.query<Mut<Score>>()) s.set_if_neq(Score{2});  // same value
            if (step == 4)
                for (auto [s] : cx.query<Mut<Score>>()) s->value = 4;
        },
        "writer");
    app.add_system(Phase::Last, watcher, "late");
    for (int i = 0; i < 5; ++i) app.update(0us);
    EXPECT_EQ(app.world().resource<Seen>().lines,
              (std::vector<std::string>{// frame 1: spawned by commands at the end of Update
                                        "late:added1", "late:changed1",
                                        // frame 2: early sees the spawn; re-insert is changed, not added
                                        "early:added1", "early:changed1", "late:changed2",
                                        // frame 3: early sees the change; set_if_neq with the same value: nothing
                                        "early:changed2",
                                        // frame 4: write through Mut
                                        "late:changed4",
                                        // frame 5
                                        "early:changed4"}));
}

TEST(AppChangeDetection, RefTellsPerEntityWhetherItsComponentWasAddedOrChanged) {
    App app;
    app.init_resource<Trace>();
    const Entity a = app.world().spawn(Score{1});
    const Entity b = app.world().spawn(Score{2}, Marker{});
    app.add_system(Phase::Update, [a](SystemContext& cx) {
        std::string line;
        for (auto [s] : cx.query<Ref<Score>>())
            line += std::to_string(s->value) + (s.is_added() ? "+" : "") + (s.is_changed() ? "*" : "") + " ";
        // One entity's item, as a system reads another entity's component.
        auto one = cx.query<Ref<Score>>().get(a);
        line += one && std::get<0>(*one).is_changed() ? "a changed" : "a same";
        note(cx, line);
    });
    struct Step {
        std::function<void(World&)> before;
        std::string seen;
    };
    const std::vector<Step> steps = {
        {[](World&) {}, "1+* 2+* a changed"},
        {[](World&) {}, "1 2 a same"},
        {[b](World& w) { w.get_mut<Score>(b)->value = 3; }, "1 3* a same"},
        {[a](World& w) { w.insert(a, Score{4}); }, "4* 3 a changed"},  // re-insert: changed, not added
        {[a](World& w) { (void)w.get_mut<Score>(a).read(); }, "4 3 a same"},
        {[b](World& w) {
             w.remove<Score>(b);
             w.insert(b, Score{5});
         },
         "4 5+* a same"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].before(app.world());
        app.update(0us);
        EXPECT_EQ(lines(app).back(), steps[i].seen) << "step " << i;
    }
}

TEST(AppChangeDetection, SystemDoesNotSeeItsOwnWritesAgain) {
    App app;
    app.world().spawn(Score{0});
    app.add_system(Phase::Update, [](SystemContext& cx) {
        auto& changed_seen = cx.local<int>();
        // Counts before writing. The first run finds the spawn and gives 1; later runs would find
        // the increments from the run before if a system's own writes were not excluded, and the
        // total would reach 4.
        changed_seen += static_cast<int>(cx.query<const Score>(Changed<Score>{}).count());
        for (auto [s] : cx.query<Mut<Score>>()) s->value++;
        // Carries the count out of the system. The Score resource is separate from the Score
        // component on the entity, so this does not disturb the query.
        cx.world().insert_resource(Score{changed_seen});
    });
    for (int i = 0; i < 4; ++i) app.update(0us);
    EXPECT_EQ(app.world().resource<Score>().value, 1);  // only the spawn counted
}

TEST(AppChangeDetection, WritesBetweenFramesAreChangesForTheLastSystemToo) {
    App app;
    const Entity e = app.world().spawn(Score{0});
    int seen = 0;
    app.add_system(Phase::Last, [&](SystemContext& cx) {
        seen += static_cast<int>(cx.query<const Score>(Changed<Score>{}).count());
    });
    app.update(0us);
    ASSERT_EQ(seen, 1);               // the spawn
    app.world().insert(e, Score{5});  // outside any system, as a runner or a test does
    app.update(0us);
    EXPECT_EQ(seen, 2);
    app.update(0us);
    EXPECT_EQ(seen, 2);
}

// Ticks are kept in 32 bits; an untouched component or resource must not look changed once the
// clock has run past 2^32 ticks since it was written.
TEST(AppChangeDetection, OldValuesStayUnchangedWhenTheClockPassesThirtyTwoBits) {
    App app;
    const Entity e = app.world().spawn(Score{0});
    app.world().insert_resource(Score{0});
    int components = 0;
    int resources = 0;
    app.add_system(Phase::Update, [&](SystemContext& cx) {
        components += static_cast<int>(cx.query<const Score>(Changed<Score>{}).count());
    });
    // The condition has its own record of when it last ran, so the resource path is tested apart
    // from the component query above.
    app.add_system(Phase::Update, [&](SystemContext&) { ++resources; }).run_if(resource_changed<Score>());
    app.update(0us);
    ASSERT_EQ(components, 1);  // the spawn
    ASSERT_EQ(resources, 1);
    for (int i = 0; i < 2; ++i) {
        // Two advances of 2^31 add up to 2^32, which brings the low 32 bits of the clock back
        // round to where they were. A frame runs after each half, and neither may report the old
        // values as changed.
        app.world().advance_change_tick(Tick{1} << 31);
        app.update(0us);
    }
    EXPECT_EQ(components, 1);
    EXPECT_EQ(resources, 1);
    // Fresh writes must still be noticed after the clock has gone round, so staying silent about
    // old values is not enough to pass.
    app.world().insert(e, Score{1});
    app.world().insert_resource(Score{1});
    app.update(0us);
    EXPECT_EQ(components, 2);
    EXPECT_EQ(resources, 2);
}

TEST(AppCommands, AppliedAtTheEndOfEachPhase) {
    App app;
    app.init_resource<Trace>();
    app.add_system(Phase::PreUpdate, [](SystemContext& cx) {
        if (cx.local<bool>()) return;
        cx.local<bool>() = true;
        cx.commands().spawn(Marker{});
        note(cx, "queued " + std::to_string(cx.query<const Marker>().count()));
    });
    app.add_system(Phase::PreUpdate, [](SystemContext& cx) {
        note(cx, "same phase " + std::to_string(cx.query<const Marker>().count()));
    });
    app.add_system(Phase::Update, [](SystemContext& cx) {
        note(cx, "next phase " + std::to_string(cx.query<const Marker>().count()));
    });
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"queued 0", "same phase 0", "next phase 1"}));
}

TEST(AppStates, TransitionRunsLeaveThenEnterWithCommandsInBetween) {
    struct Screen1Ui {};
    App app;
    app.init_resource<Trace>();
    app.init_state(Screen::Menu);
    app.on_enter(Screen::Menu, [](SystemContext& cx) {
        note(cx, "enter menu, ui " + std::to_string(cx.query<const Screen1Ui>().count()));
        cx.commands().spawn(Screen1Ui{});
    });
    app.on_exit(Screen::Menu, [](SystemContext& cx) {
        note(cx, "leave menu");
        for (auto [e] : cx.query<Entity>(With<Screen1Ui>{})) cx.commands().despawn(e);
        cx.commands().insert_resource(Score{7});
    });
    app.on_enter(Screen::Play, [](SystemContext& cx) {
        const Score* s = cx.get_resource<Score>();
        note(cx, "enter play, score " + std::to_string(s ? s->value : -1) + ", ui " +
                     std::to_string(cx.query<const Screen1Ui>().count()) + ", state play " +
                     std::to_string(cx.resource<State<Screen>>().current == Screen::Play));
    });
    app.add_system(Phase::Update, [](SystemContext& cx) { note(cx, "update"); }).run_if(in_state(Screen::Play));

    app.update(0us);  // initial enter after startup
    EXPECT_EQ(lines(app), (std::vector<std::string>{"enter menu, ui 0"}));

    app.world().resource_mut<Trace>()->lines.clear();
    set_next_state(app.world(), Screen::Play);
    app.update(0us);
    EXPECT_EQ(lines(app),
              (std::vector<std::string>{"leave menu", "enter play, score 7, ui 0, state play 1", "update"}));
    EXPECT_FALSE(app.world().resource<NextState<Screen>>().pending);
}

TEST(AppStates, ActionsMayBeAddedBeforeTheStateIsInitialised) {
    App app;
    app.init_resource<Trace>();
    app.on_enter(Screen::Menu, noting("enter menu"));
    app.on_exit(Screen::Menu, noting("leave menu"));
    app.update(0us);  // not initialised yet: nothing runs
    enum class Other { X };
    app.init_state(Screen::Menu);  // after start-up: enters at the next transition
    app.init_state(Screen::Play);  // ignored
    // Other is never initialised, so its action stays registered without running.
    app.on_enter(Other::X, noting("never"));
    app.update(0us);
    // Play has no enter action, so the only new line is "leave menu". That it appears also shows
    // the second init_state did not replace Menu.
    set_next_state(app.world(), Screen::Play);
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"enter menu", "leave menu"}));
    EXPECT_EQ(app.world().resource<State<Screen>>().current, Screen::Play);
}

TEST(AppStates, RequestingTheCurrentStateRunsLeaveAndEnterAgain) {
    App app;
    app.init_resource<Trace>();
    app.init_state(Screen::Menu);
    app.on_enter(Screen::Menu, noting("enter"));
    app.on_exit(Screen::Menu, noting("leave"));
    app.update(0us);
    set_next_state(app.world(), Screen::Menu);
    // Runs the requested leave and enter; the update after it adds no lines, because the request
    // has been used up.
    app.update(0us);
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"enter", "leave", "enter"}));
}

TEST(AppStates, RequestFromPreUpdateTakesEffectSameFrameFromUpdateNextFrame) {
    App app;
    app.init_resource<Trace>();
    app.init_state(Screen::Menu);
    app.add_system(Phase::PreUpdate, [](SystemContext& cx) {
        // The local flag limits this to one request. It is made before StateTransition, so Play is
        // entered in frame 1.
        if (cx.world().resource<State<Screen>>().current == Screen::Menu && !cx.local<bool>()) {
            cx.local<bool>() = true;
            set_next_state(cx.world(), Screen::Play);
        }
    });
    app.add_system(Phase::Update, [](SystemContext& cx) {
        // By now this frame's transition has passed, so the request for Pause waits until frame 2,
        // after the first "frame end".
        if (cx.world().resource<State<Screen>>().current == Screen::Play) set_next_state(cx.world(), Screen::Pause);
    });
    app.on_enter(Screen::Play, noting("play"));
    app.on_enter(Screen::Pause, noting("pause"));
    app.add_system(Phase::Last, [](SystemContext& cx) { note(cx, "frame end"); });
    app.update(0us);
    app.update(0us);
    EXPECT_EQ(lines(app), (std::vector<std::string>{"play", "frame end", "pause", "frame end"}));
}

TEST(AppTime, StallIsCappedAndRunsSixteenFixedSteps) {
    App app;
    int steps = 0;
    float fixed_delta = 0;
    app.add_system(Phase::FixedUpdate, [&](SystemContext& cx) {
        ++steps;
        // Time<> depends on the phase that reads it: here it gives the fixed step of 1/64 s, while
        // in Update it gives the capped frame time.
        fixed_delta = cx.resource<Time<>>().delta_secs();
    });
    float update_delta = -1;
    app.add_system(Phase::Update, [&](SystemContext& cx) { update_delta = cx.resource<Time<>>().delta_secs(); });
    // One second is cut to 250 ms, and 250 / 15.625 = 16 steps. Only the Real clock keeps the full
    // second.
    app.update(1s);
    EXPECT_EQ(steps, 16);
    EXPECT_FLOAT_EQ(fixed_delta, 1.0f / 64);
    EXPECT_FLOAT_EQ(update_delta, 0.25f);
    EXPECT_EQ(app.world().resource<Time<Virtual>>().elapsed(), 250ms);
    EXPECT_EQ(app.world().resource<Time<Real>>().elapsed(), 1s);
    EXPECT_EQ(app.world().resource<Time<Fixed>>().elapsed(), 250ms);
}

TEST(AppTime, FixedAccumulatorCarriesRemainderAndFollowsNewStep) {
    App app;
    int steps = 0;
    app.add_system(Phase::FixedUpdate, [&](SystemContext&) { ++steps; });
    app.update(10ms);  // 10 < 15.625
    EXPECT_EQ(steps, 0);
    app.update(10ms);  // 20 -> one step, 4.375 left
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(app.world().resource<Time<Fixed>>().overstep(), 4375us);
    // Changing the step keeps the 4.375 ms left over. Adding 16 ms gives 20.375 ms, enough for two
    // steps of 10 ms, so the total goes from 1 to 3.
    ASSERT_TRUE(app.world().resource_mut<Time<Fixed>>()->set_timestep_hz(100));
    app.update(16ms);  // 20.375 ms at 10 ms steps -> 2 steps
    EXPECT_EQ(steps, 3);
    // A step of zero is refused and reported through the return value.
    EXPECT_FALSE(app.world().resource_mut<Time<Fixed>>()->set_timestep(0ms));
}

TEST(AppMessages, EachReaderSeesEachMessageOnceAndMessagesLiveTwoFrames) {
    struct Ping {
        int n;
    };
    App app;
    app.add_message<Ping>();
    std::vector<std::string> got;
    int frame = 0;
    app.add_system(Phase::First, [&](SystemContext&) { ++frame; });
    app.add_system(Phase::Update, [&](SystemContext& cx) {
        if (frame == 1) cx.write(Ping{1});
    });
    auto reader = [&](std::string who) {
        return [&, who](SystemContext& cx) {
            for (const Ping& p : cx.read<Ping>())
                got.push_back(who + std::to_string(p.n) + "@" + std::to_string(frame));
        };
    };
    app.add_system(Phase::PreUpdate, reader("early"));  // runs before the writer: sees it next frame
    app.add_system(Phase::PostUpdate, reader("late"));  // same frame
    int late_joiner_count = -1;
    app.add_system(Phase::Last, [&](SystemContext& cx) {
        if (frame == 3) late_joiner_count = static_cast<int>(cx.read<Ping>().size());  // dropped by now
    });
    for (int i = 0; i < 3; ++i) app.update(15625us);  // one fixed step a frame
    EXPECT_EQ(got, (std::vector<std::string>{"late1@1", "early1@2"}));
    EXPECT_EQ(late_joiner_count, 0);
    EXPECT_EQ(app.world().resource<Messages<Ping>>().size(), 0u);
}

TEST(AppMessages, AMessageWrittenInUpdateWaitsForTheNextFixedStep) {
    struct Command {
        int n;
    };
    App app;
    app.add_message<Command>();
    // Steps of 50 ms with frames of 16 ms leave several frames without a fixed step, so messages
    // must be kept until one has run rather than for two frames.
    ASSERT_TRUE(app.world().resource_mut<Time<Fixed>>()->set_timestep_hz(20));  // 50 ms steps
    int frame = 0;
    std::vector<int> sent_in_frame;
    app.add_system(Phase::First, [&](SystemContext&) { ++frame; });
    app.add_system(Phase::Update, [&](SystemContext& cx) { cx.write(Command{frame}); });
    app.add_system(Phase::FixedUpdate, [&](SystemContext& cx) {
        for (const Command& c : cx.read<Command>()) sent_in_frame.push_back(c.n);
    });
    // Steps fall in frames 4, 7 and 10, at 64, 112 and 160 ms. FixedUpdate comes before Update, so
    // they receive commands 1-3, 4-6 and 7-9.
    for (int i = 0; i < 12; ++i) app.update(16ms);  // 192 ms: three fixed steps
    // Every command written up to the last fixed step reached a fixed step, none twice.
    ASSERT_FALSE(sent_in_frame.empty());
    // Each command holds its frame number, so entry i must be i + 1; a lost, repeated or reordered
    // command breaks the match.
    for (std::size_t i = 0; i < sent_in_frame.size(); ++i) EXPECT_EQ(sent_in_frame[i], static_cast<int>(i) + 1);
    EXPECT_GE(sent_in_frame.size(), 9u);
}

TEST(AppMessages, AReaderMayWriteTheTypeItReadsWithoutLosingWhatItRead) {
    struct Note {
        std::string text;
    };
    App app;
    app.add_message<Note>();
    int frame = 0;
    std::vector<std::string> relayed;
    app.add_system(Phase::First, [&](SystemContext& cx) {
        if (++frame == 1) cx.write(Note{std::string(48, 'a')});
    });
    // Each note read is answered with many longer ones; the note being read must stay intact.
    app.add_system(Phase::Update, [&](SystemContext& cx) {
        for (const Note& n : cx.read<Note>()) {
            // Only the first note, 48 characters long, is answered. The replies have 50 to 113
            // characters, which keeps them from being answered in turn.
            if (n.text.size() < 50) {
                for (int i = 0; i < 64; ++i) cx.write(Note{std::string(50 + i, 'b')});
            }
            // Reads the note after the 64 writes on purpose: if these could move or overwrite what
            // is being read, the text would be damaged here.
            relayed.push_back(n.text);
        }
    });
    app.update(15625us);
    app.update(15625us);
    ASSERT_EQ(relayed.size(), 65u);
    EXPECT_EQ(relayed[0], std::string(48, 'a'));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(relayed[1 + i], std::string(50 + i, 'b'));
}

TEST(AppMessagesDeath, WritingAnUnregisteredMessageIsACheckedFailure) {
    struct Unregistered {};
    // A bare World with no add_message call, so the write has nowhere to go and must stop the
    // program with a message.
    World w;
    EXPECT_DEATH(w.write_message(Unregistered{}), "not registered");
}

TEST(AppExitRequest, RunReturnsTheFirstExitValue) {
    App app;
    app.add_system(Phase::Update, [](SystemContext& cx) {
        if (++cx.local<int>() == 3) {
            // Both requests come in the third frame. The first one is kept, so the later success
            // does not hide the error.
            cx.exit(AppExit::error(7));
            cx.exit(AppExit::success());
        }
    });
    EXPECT_EQ(app.run(), AppExit::error(7));
    EXPECT_EQ(app.frame_count(), 3u);
}

TEST(AppExitRequest, CustomRunnerDrivesFrames) {
    App app;
    app.add_system(Phase::Update, [](SystemContext& cx) {
        // The clock is advanced before Update runs, so the fifth frame of 20 ms already reads 100
        // ms and requests the exit.
        if (cx.resource<Time<Real>>().elapsed() >= 100ms) cx.exit(AppExit::success());
    });
    app.set_runner([](App& a) {
        while (!a.exit_requested()) a.update(20ms);
        // The loop ends only once a value is present, so it can be dereferenced here.
        return *a.exit_requested();
    });
    EXPECT_TRUE(app.run().is_success());
    EXPECT_EQ(app.frame_count(), 5u);
}

TEST(AppRunUntil, StopsWhenThePredicateHoldsOrAfterMaxFrames) {
    App app;
    app.init_resource<Score>();
    app.add_system(Phase::Update, [](SystemContext& cx) { cx.resource_mut<Score>()->value++; });
    auto reached = [](int n) { return [n](App& a) { return a.world().resource<Score>().value >= n; }; };
    // The score rises by one a frame, so three frames suffice. The next call gives up after its
    // limit of 5, taking the frame count to 8.
    EXPECT_TRUE(app.run_until(reached(3), 10, 16ms));
    EXPECT_EQ(app.frame_count(), 3u);
    EXPECT_FALSE(app.run_until(reached(100), 5, 16ms));
    EXPECT_EQ(app.frame_count(), 8u);
    EXPECT_TRUE(app.run_until(reached(1), 5, 16ms));  // already holds: no frame
    EXPECT_EQ(app.frame_count(), 8u);
}

TEST(AppPlugins, BuildRegistersAndDuplicatesAreRefused) {
    struct CounterPlugin final : Plugin {
        int start = 0;
        void build(App& app) override {
            app.insert_resource(Score{start});
            app.add_system(
                Phase::Update, [](SystemContext& cx) { cx.resource_mut<Score>()->value++; }, "count");
        }
    };
    App app;
    CounterPlugin p;
    p.start = 10;
    app.add_plugins(p);
    EXPECT_TRUE(app.has_plugin<CounterPlugin>());
    app.update(0us);
    EXPECT_EQ(app.world().resource<Score>().value, 11);
    EXPECT_DEATH(app.add_plugin(CounterPlugin{}), "plugin added twice");
}

TEST(AppPlugins, APluginMayBeAPlainFunctionAddedOnce) {
    App app;
    EXPECT_FALSE(app.has_plugin(probe::scoring));
    app.add_plugins(probe::scoring);
    EXPECT_TRUE(app.has_plugin(probe::scoring));
    app.update(0us);
    EXPECT_EQ(app.world().resource<Score>().value, 1);
    EXPECT_DEATH(app.add_plugin(probe::scoring),
                 "plugin added twice: the function first added at .*app.hpp:[0-9]+, again at .*app_test.cpp:[0-9]+");
}
