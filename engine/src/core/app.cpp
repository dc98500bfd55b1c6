#include "engine/core/app.hpp"

#include <chrono>

#include "engine/core/log.hpp"

namespace engine {

App::App() {
    for (Phase p : {Phase::Startup, Phase::First, Phase::PreUpdate, Phase::StateTransition, Phase::FixedUpdate,
                    Phase::Update, Phase::PostUpdate, Phase::Last})
        schedules_.emplace(p, Schedule(std::string(phase_name(p)), &system_names_));
    world_.insert_resource(Time<Real>{});
    world_.insert_resource(Time<Virtual>{});
    world_.insert_resource(Time<Fixed>{});
    world_.insert_resource(Time<>{});
    add_message<AppExit>();
}

App::~App() = default;

Schedule& App::schedule(Phase phase) {
    return schedules_.at(phase);
}

SystemConfig App::add_to(Schedule& sched, SystemFn fn, std::string name, SystemFnPtr function) {
    if (name.empty()) name = "system#" + std::to_string(++anonymous_);
    if (function) system_names_.emplace(function, name);
    std::size_t id = sched.add(std::move(fn), std::move(name), function);
    return SystemConfig(sched, {id});
}

App& App::add_plugin(PluginFn plugin, std::source_location where) {
    for (const auto& [added, first] : plugin_fns_)
        if (added == plugin)
            detail::fail("plugin added twice: the function first added at " + std::string(first.file_name()) + ":" +
                         std::to_string(first.line()) + ", again at " + where.file_name() + ":" +
                         std::to_string(where.line()));
    plugin_fns_.emplace_back(plugin, where);
    plugin(*this);
    return *this;
}

bool App::has_plugin(PluginFn plugin) const {
    for (const auto& [added, first] : plugin_fns_)
        if (added == plugin) return true;
    return false;
}

SystemConfig App::add_systems(Phase phase, std::vector<NamedSystem> systems) {
    auto& sched = schedule(phase);
    std::vector<std::size_t> ids;
    for (auto& s : systems) {
        if (s.name.empty()) s.name = "system#" + std::to_string(++anonymous_);
        ids.push_back(sched.add(std::move(s.fn), std::move(s.name)));
    }
    return SystemConfig(sched, std::move(ids));
}

std::vector<std::string> App::system_order(Phase phase) {
    return schedule(phase).order();
}

void App::run_startup() {
    started_ = true;
    for (auto& [phase, sched] : schedules_) sched.check();
    for (auto& driver : state_drivers_) driver->check();
    schedule(Phase::Startup).run(world_);
    for (auto& driver : state_drivers_) driver->enter_initial(world_);
}

void App::run_phase(Phase phase) {
    if (phase == Phase::StateTransition) {
        // The drivers make their transitions before the phase's own systems run.
        for (auto& driver : state_drivers_) driver->transition(world_);
    }
    schedule(phase).run(world_);
}

void App::latch_exit() {
    // The first exit request found is kept; later ones cannot replace it.
    if (exit_) return;
    if (const auto* m = world_.get_resource<Messages<AppExit>>()) {
        auto all = m->all();
        if (!all.empty()) exit_ = all.front().get();
    }
}

void App::update(Duration real_delta) {
    if (real_delta < Duration::zero()) real_delta = Duration::zero();
    if (!started_) run_startup();

    // Clocks: real, game (capped), fixed accumulator fed by game time.
    world_.resource_mut<Time<Real>>().bypass_change_detection().advance_by(real_delta);
    // Game time must advance before the lines below, since its delta, not the real one, feeds the
    // fixed accumulator and Time<>.
    auto& game = world_.resource_mut<Time<Virtual>>().bypass_change_detection();
    game.advance_with_real(real_delta);
    world_.resource_mut<Time<Fixed>>().bypass_change_detection().accumulate(game.delta());
    world_.resource_mut<Time<>>().bypass_change_detection().set(game.delta(), game.elapsed());

    // Message buffers swap only once a fixed step has run since the last swap, so a message written
    // in one frame's update is still there for the next fixed step, however many frames away it is.
    if (fixed_step_since_swap_) {
        for (auto& updater : message_updaters_) updater(world_);
        fixed_step_since_swap_ = false;
    }

    run_phase(Phase::First);
    run_phase(Phase::PreUpdate);
    run_phase(Phase::StateTransition);
    // Runs zero, one or several times a frame, as the accumulated game time allows. However many
    // steps run, the next update swaps the message buffers once.
    while (world_.resource_mut<Time<Fixed>>().bypass_change_detection().expend()) {
        const auto& fixed = world_.resource<Time<Fixed>>();
        world_.resource_mut<Time<>>().bypass_change_detection().set(fixed.delta(), fixed.elapsed());
        run_phase(Phase::FixedUpdate);
        fixed_step_since_swap_ = true;
    }
    // Puts game time back into Time<>, which any fixed step has overwritten.
    const auto& g = world_.resource<Time<Virtual>>();
    world_.resource_mut<Time<>>().bypass_change_detection().set(g.delta(), g.elapsed());
    run_phase(Phase::Update);
    run_phase(Phase::PostUpdate);
    run_phase(Phase::Last);
    ++frames_;
    latch_exit();
}

bool App::run_until(const std::function<bool(App&)>& done, std::size_t max_frames, Duration delta) {
    for (std::size_t i = 0; i < max_frames; ++i) {
        // Tested before exit_, so a condition met in the same frame as an exit request still
        // counts as success. With max_frames 3 there are at most 3 updates and 4 tests, the last
        // one after the loop.
        if (done(*this)) return true;
        if (exit_) return false;
        update(delta);
    }
    return done(*this);
}

AppExit App::run() {
    if (runner_) return runner_(*this);
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!exit_) {
        auto now = Clock::now();
        update(std::chrono::duration_cast<Duration>(now - last));
        // Uses the time taken before the update, so what update() itself spends counts towards the
        // next delta.
        last = now;
    }
    return *exit_;
}

}  // namespace engine
