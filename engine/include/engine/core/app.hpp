#pragma once
// App: the world, plugins, phases, states, messages, clocks and the run loop.
//
// Frame (App::update): clocks advance (real; game = real capped at 0.25 s; fixed accumulates game
// time); message buffers swap; then First, PreUpdate, StateTransition, FixedUpdate (once per whole
// fixed step accumulated), Update, PostUpdate, Last. Each phase applies its commands at its end; a state
// transition applies them between the leave and the enter actions. Startup (and the initial state's
// enter actions) run once, at the start of the first frame; before them every schedule is ordered, so
// an after/before reference to no system of its schedule, or a cycle, fails there (engine misuse).
//
// Registration, as a feature's plugin function writes it:
//
//     void MusicPlugin(engine::App& app) {
//         app.add_system<handle_music>(engine::Phase::Update).run_if(engine::resource_exists<AudioAssets>());
//         app.add_system<fade_in>(engine::Phase::Update).after(handle_music);
//         app.add_systems<update_ui_factor, scale_texts>(engine::Phase::Update).chain();
//         app.on_enter<spawn_ui>(GameState::Settings);
//     }
//     app.add_plugin(MusicPlugin);
//
// A function system is named after its function ("client::ecs::music::handle_music"); only a lambda is
// given a name, `app.add_system(phase, [](engine::SystemContext& cx) { ... }, "name")`. A feature
// without settings is a plugin function named after the feature (`MusicPlugin`); one with settings is a
// Plugin class (`AudioPlugin(device)`). Either kind added twice is a checked failure.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_set>
#include <vector>

#include "engine/core/exit.hpp"
#include "engine/core/schedule.hpp"
#include "engine/core/state.hpp"
#include "engine/core/time.hpp"
#include "engine/core/world.hpp"

namespace engine {

class App;

// A feature that carries settings: registers its resources, messages, systems and observers in `build`.
class Plugin {
public:
    virtual ~Plugin() = default;
    // Adds the feature to the app.
    virtual void build(App& app) = 0;
};

// A feature without settings: a function that registers its resources, messages, systems and observers.
using PluginFn = void (*)(App&);

class App {
public:
    // Runs the frames until an exit is requested; returns the exit value.
    using Runner = std::function<AppExit(App&)>;

    // An app with the clocks (Time<Real>, Time<Virtual>, Time<Fixed>, Time<>) and the AppExit message.
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application's world.
    World& world() { return world_; }
    const World& world() const { return world_; }

    // --- plugins ---
    // Builds a plugin function (checked failure when that function was already added).
    App& add_plugin(PluginFn plugin, std::source_location where = std::source_location::current());
    // Builds a plugin object (checked failure when a plugin of that type was already added).
    template <class P>
    App& add_plugin(P plugin);
    // Builds several plugins, in order.
    template <class... Ps>
    App& add_plugins(Ps... plugins) {
        (add_plugin(std::move(plugins)), ...);
        return *this;
    }
    // True if a plugin of type P was added.
    template <class P>
    bool has_plugin() const {
        return plugins_.count(std::type_index(typeid(P))) > 0;
    }
    // True if the plugin function was added.
    bool has_plugin(PluginFn plugin) const;

    // --- systems ---
    // Adds function F (`void F(SystemContext&)`) to a phase, named after the function.
    template <auto F>
    SystemConfig add_system(Phase phase);
    // Adds functions Fs to a phase as a group, in order (use .chain() to make the order binding).
    template <auto... Fs>
    SystemConfig add_systems(Phase phase);
    // Adds a lambda or other callable to a phase (empty name: "system#<n>"); functions use add_system<F>.
    template <class F>
    SystemConfig add_system(Phase phase, F&& fn, std::string name = {});
    // Adds a group of named callables to a phase, in order (use .chain() to make the order binding).
    SystemConfig add_systems(Phase phase, std::vector<NamedSystem> systems);
    // System names of a phase, in run order.
    std::vector<std::string> system_order(Phase phase);

    // --- resources and messages ---
    // Inserts or replaces a resource.
    template <class R>
    App& insert_resource(R&& value) {
        world_.insert_resource(std::forward<R>(value));
        return *this;
    }
    // Inserts a default-constructed resource if absent.
    template <class R>
    App& init_resource() {
        world_.init_resource<R>();
        return *this;
    }
    // Registers message type M (its buffers swap at every frame start).
    template <class M>
    App& add_message();

    // --- states ---
    // Registers state machine S starting at `initial` (its enter actions run after Startup, or at the
    // next state transition when registered later). A second call is ignored.
    template <class S>
    App& init_state(S initial);
    // Adds function F as an enter action of state `s` (also before init_state), named after the function.
    template <auto F, class S>
    SystemConfig on_enter(S s);
    // Adds function F as a leave action of state `s` (also before init_state), named after the function.
    template <auto F, class S>
    SystemConfig on_exit(S s);
    // Adds a callable as an enter action of state `s` (empty name: "system#<n>").
    template <class S, class F>
    SystemConfig on_enter(S s, F&& fn, std::string name = {});
    // Adds a callable as a leave action of state `s` (empty name: "system#<n>").
    template <class S, class F>
    SystemConfig on_exit(S s, F&& fn, std::string name = {});

    // --- running ---
    // Steps one frame with the given real delta (the headless, manual clock).
    void update(Duration real_delta);
    // Steps one frame of `seconds` real time.
    void update_secs(double seconds) { update(duration_from_secs(seconds)); }
    // Steps frames of `delta` until `done(app)` holds (checked before each frame) or `max_frames` ran,
    // or an exit was requested; true if `done` held.
    bool run_until(const std::function<bool(App&)>& done, std::size_t max_frames, Duration delta);
    // Hands the loop to the runner (default: real clock, until an exit is requested); returns its value.
    AppExit run();
    // Replaces the runner (a window backend drives frames with the real clock and its events).
    void set_runner(Runner runner) { runner_ = std::move(runner); }
    // The first exit request seen, if any.
    std::optional<AppExit> exit_requested() const { return exit_; }
    // Frames stepped so far.
    std::uint64_t frame_count() const { return frames_; }

private:
    struct StateDriver {
        virtual ~StateDriver() = default;
        virtual void enter_initial(World& w) = 0;
        virtual void transition(World& w) = 0;
        virtual void check() = 0;
    };
    template <class S>
    struct TypedStateDriver;

    Schedule& schedule(Phase phase);
    // Adds a system to `sched`; `function` names it and identifies it in after/before.
    SystemConfig add_to(Schedule& sched, SystemFn fn, std::string name, SystemFnPtr function = nullptr);
    template <auto F>
    static SystemFnPtr system_function() {
        static_assert(std::is_convertible_v<decltype(F), SystemFnPtr>, "a function system is void(SystemContext&)");
        return F;
    }
    template <class F>
    static void refuse_function() {
        static_assert(!std::is_function_v<std::remove_pointer_t<std::remove_cvref_t<F>>>,
                      "a function system names itself: add it with add_system<f>(phase) or on_enter<f>(state)");
    }
    void run_startup();
    void run_phase(Phase phase);
    void latch_exit();
    template <class S>
    TypedStateDriver<S>& state_driver();

    World world_;
    SystemNames system_names_;  // before the schedules, which refer to it
    std::map<Phase, Schedule> schedules_;
    std::unordered_set<std::type_index> plugins_;
    std::vector<std::pair<PluginFn, std::source_location>> plugin_fns_;
    std::vector<std::unique_ptr<Plugin>> plugin_objects_;
    std::vector<std::function<void(World&)>> message_updaters_;
    std::unordered_set<std::type_index> messages_;
    std::vector<std::unique_ptr<StateDriver>> state_drivers_;
    std::map<std::type_index, StateDriver*> state_index_;
    Runner runner_;
    std::optional<AppExit> exit_;
    std::uint64_t frames_ = 0;
    // Set once a fixed step has run since the message buffers last swapped.
    bool fixed_step_since_swap_ = true;
    bool started_ = false;
    std::size_t anonymous_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Implementation

template <class S>
struct App::TypedStateDriver final : App::StateDriver {
    std::vector<std::pair<S, std::unique_ptr<Schedule>>> enter;
    std::vector<std::pair<S, std::unique_ptr<Schedule>>> exit;
    bool initialized = false;      // init_state was called
    bool initial_pending = false;  // the initial state's enter actions have not run yet

    static Schedule* find(std::vector<std::pair<S, std::unique_ptr<Schedule>>>& list, S s) {
        for (auto& [k, sched] : list)
            if (k == s) return sched.get();
        return nullptr;
    }
    static Schedule& get(std::vector<std::pair<S, std::unique_ptr<Schedule>>>& list, S s, const char* what,
                         const SystemNames& names) {
        if (auto* sched = find(list, s)) return *sched;
        list.emplace_back(s, std::make_unique<Schedule>(what, &names));
        return *list.back().second;
    }
    void check() override {
        for (auto& [k, sched] : enter) sched->check();
        for (auto& [k, sched] : exit) sched->check();
    }
    void enter_initial(World& w) override {
        if (!initialized || !initial_pending) return;
        initial_pending = false;
        if (auto* sched = find(enter, w.resource<State<S>>().current)) sched->run(w);
        w.flush_commands();
    }
    void transition(World& w) override {
        if (!initialized) return;
        enter_initial(w);  // a state initialised after start-up enters here
        auto next = w.resource_mut<NextState<S>>();
        if (!next.read().pending) return;
        S to = *next.read().pending;
        next.bypass_change_detection().reset();
        S from = w.resource<State<S>>().current;
        if (auto* sched = find(exit, from)) sched->run(w);
        w.flush_commands();
        w.insert_resource(State<S>{to});
        if (auto* sched = find(enter, to)) sched->run(w);
        w.flush_commands();
    }
};

template <class P>
App& App::add_plugin(P plugin) {
    static_assert(std::is_base_of_v<Plugin, P>, "plugins derive from engine::Plugin");
    if (!plugins_.insert(std::type_index(typeid(P))).second)
        detail::fail("plugin added twice: " + detail::type_name<P>());
    auto owned = std::make_unique<P>(std::move(plugin));
    owned->build(*this);
    plugin_objects_.push_back(std::move(owned));
    return *this;
}

template <class M>
App& App::add_message() {
    if (!messages_.insert(std::type_index(typeid(M))).second) return *this;
    world_.init_resource<Messages<M>>();
    message_updaters_.push_back([](World& w) {
        if (auto m = w.get_resource_mut<Messages<M>>()) m.bypass_change_detection().update();
    });
    return *this;
}

template <class S>
App::TypedStateDriver<S>& App::state_driver() {
    auto it = state_index_.find(std::type_index(typeid(S)));
    if (it != state_index_.end()) return *static_cast<TypedStateDriver<S>*>(it->second);
    auto driver = std::make_unique<TypedStateDriver<S>>();
    auto* raw = driver.get();
    state_index_[std::type_index(typeid(S))] = raw;
    state_drivers_.push_back(std::move(driver));
    return *raw;
}

template <class S>
App& App::init_state(S initial) {
    auto& driver = state_driver<S>();
    if (driver.initialized) return *this;
    world_.insert_resource(State<S>{initial});
    world_.insert_resource(NextState<S>{});
    driver.initialized = true;
    driver.initial_pending = true;
    return *this;
}

template <auto F>
SystemConfig App::add_system(Phase phase) {
    return add_to(schedule(phase), system_function<F>(), detail::function_name<F>(), system_function<F>());
}

template <auto... Fs>
SystemConfig App::add_systems(Phase phase) {
    auto& sched = schedule(phase);
    std::vector<std::size_t> ids;
    (ids.push_back(sched.add(system_function<Fs>(), detail::function_name<Fs>(), system_function<Fs>())), ...);
    (system_names_.emplace(system_function<Fs>(), detail::function_name<Fs>()), ...);
    return SystemConfig(sched, std::move(ids));
}

template <class F>
SystemConfig App::add_system(Phase phase, F&& fn, std::string name) {
    refuse_function<F>();
    return add_to(schedule(phase), SystemFn(std::forward<F>(fn)), std::move(name));
}

template <auto F, class S>
SystemConfig App::on_enter(S s) {
    auto& sched = TypedStateDriver<S>::get(state_driver<S>().enter, s, "OnEnter", system_names_);
    return add_to(sched, system_function<F>(), detail::function_name<F>(), system_function<F>());
}

template <auto F, class S>
SystemConfig App::on_exit(S s) {
    auto& sched = TypedStateDriver<S>::get(state_driver<S>().exit, s, "OnExit", system_names_);
    return add_to(sched, system_function<F>(), detail::function_name<F>(), system_function<F>());
}

template <class S, class F>
SystemConfig App::on_enter(S s, F&& fn, std::string name) {
    refuse_function<F>();
    auto& sched = TypedStateDriver<S>::get(state_driver<S>().enter, s, "OnEnter", system_names_);
    return add_to(sched, SystemFn(std::forward<F>(fn)), std::move(name));
}

template <class S, class F>
SystemConfig App::on_exit(S s, F&& fn, std::string name) {
    refuse_function<F>();
    auto& sched = TypedStateDriver<S>::get(state_driver<S>().exit, s, "OnExit", system_names_);
    return add_to(sched, SystemFn(std::forward<F>(fn)), std::move(name));
}

}  // namespace engine
