#pragma once
// Systems and run conditions: plain functions `void f(SystemContext&)` with per-system state.

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/commands.hpp"
#include "engine/core/exit.hpp"
#include "engine/core/message.hpp"
#include "engine/core/world.hpp"

namespace engine {

namespace detail {

struct LocalBase {
    virtual ~LocalBase() = default;
};
template <class T>
struct LocalBox final : LocalBase {
    T value{};
};

// What a system keeps from one run to the next.
struct SystemState {
    std::string name;
    Tick last_run = 0;
    std::unordered_map<std::type_index, std::unique_ptr<LocalBase>> locals;
    std::unordered_map<std::type_index, std::uint64_t> cursors;
};

}  // namespace detail

// What a running system or observer sees: the world, commands, change-aware queries, messages, locals.
class SystemContext {
public:
    SystemContext(World& world, detail::SystemState& state, Tick this_run)
        : world_(&world), state_(&state), this_run_(this_run) {}

    // The world (direct access; prefer commands for structural changes during iteration).
    World& world() { return *world_; }
    // The command queue, applied at the end of the schedule.
    Commands commands() { return Commands(*world_); }
    // A query whose Added/Changed filters compare with this system's last run.
    template <class... Terms, class... Filters>
    Query<Terms...> query(Filters... filters) {
        return world_->query<Terms...>(filters...);
    }

    // Read access to a resource; checked failure if absent.
    template <class R>
    const R& resource() const {
        return world_->resource<R>();
    }
    // Write access to a resource (marks changed on use); checked failure if absent.
    template <class R>
    Mut<R> resource_mut() {
        return world_->resource_mut<R>();
    }
    // Read access to a resource; nullptr if absent.
    template <class R>
    const R* get_resource() const {
        return world_->get_resource<R>();
    }
    // Write access to a resource; empty if absent.
    template <class R>
    Mut<R> get_resource_mut() {
        return world_->get_resource_mut<R>();
    }
    // True if the resource exists.
    template <class R>
    bool has_resource() const {
        return world_->has_resource<R>();
    }
    // True if resource R exists and was added or changed since this system last ran.
    template <class R>
    bool resource_changed() const {
        auto t = world_->resource_ticks<R>();
        return t && t->is_changed(state_->last_run);
    }

    // Messages of type M written since this system last read them (empty if M is not registered).
    template <class M>
    std::vector<std::reference_wrapper<const M>> read() {
        auto* store = world_->get_resource<Messages<M>>();
        if (!store) return {};
        return store->read(state_->cursors[std::type_index(typeid(M))]);
    }
    // Writes a message (checked failure if M is not registered).
    template <class M>
    void write(M message) {
        world_->write_message(std::move(message));
    }
    // Requests the end of the application.
    void exit(AppExit code = AppExit::success()) { write(code); }

    // Per-system value of type T, default-constructed on first use, kept between runs.
    template <class T>
    T& local() {
        auto& slot = state_->locals[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<detail::LocalBox<T>>();
        return static_cast<detail::LocalBox<T>*>(slot.get())->value;
    }

    // The tick this system last ran at (0 on its first run).
    Tick last_run() const { return state_->last_run; }
    // The tick of the current run.
    Tick this_run() const { return this_run_; }
    // The system's name.
    const std::string& name() const { return state_->name; }

private:
    World* world_;
    detail::SystemState* state_;
    Tick this_run_;
};

// A system: a plain function of its context.
using SystemFn = std::function<void(SystemContext&)>;
// A system that is a named function; its address identifies it in after/before.
using SystemFnPtr = void (*)(SystemContext&);

// Runs `fn` as a system with `state`: a fresh tick, Added/Changed relative to state.last_run.
template <class F>
void run_system(World& world, detail::SystemState& state, F&& fn) {
    Tick this_run = world.increment_change_tick();
    Tick previous = world.set_last_run_tick(state.last_run);
    SystemContext cx(world, state, this_run);
    fn(cx);
    world.set_last_run_tick(previous);
    state.last_run = this_run;
    // Writes made after this system (by a later system, a runner or a test between frames) get a
    // newer tick than this run, so the system sees them as changes next time.
    world.increment_change_tick();
}

// A run condition; each leaf keeps its own last-run tick. Combine with &&, || and !.
class Condition {
public:
    using Fn = std::function<bool(SystemContext&)>;
    // A leaf condition.
    Condition(Fn fn, std::string name = "condition");
    // Evaluates the condition (short-circuiting combinations).
    bool evaluate(World& world) const;
    // The condition's readable form, e.g. "(a && !b)".
    const std::string& name() const;
    // A copy with its own last-run ticks and message cursors (copies otherwise share them).
    Condition fresh_copy() const;

    friend Condition operator&&(Condition a, Condition b);
    friend Condition operator||(Condition a, Condition b);
    friend Condition operator!(Condition a);

private:
    struct Node;
    explicit Condition(std::shared_ptr<Node> node) : node_(std::move(node)) {}
    std::shared_ptr<Node> node_;
};

// True while resource R exists.
template <class R>
Condition resource_exists() {
    return Condition([](SystemContext& cx) { return cx.has_resource<R>(); }, "resource_exists");
}
// True if resource R exists and was added or changed since this condition last ran.
template <class R>
Condition resource_changed() {
    return Condition([](SystemContext& cx) { return cx.resource_changed<R>(); }, "resource_changed");
}
// True if resource R was added since this condition last ran.
template <class R>
Condition resource_added() {
    return Condition(
        [](SystemContext& cx) {
            auto t = cx.world().resource_ticks<R>();
            return t && t->is_added(cx.last_run());
        },
        "resource_added");
}
// True while at least one entity has component C.
template <class C>
Condition any_with_component() {
    return Condition([](SystemContext& cx) { return !cx.query<const C>().is_empty(); }, "any_with_component");
}
// True if a message of type M was written since this condition last ran.
template <class M>
Condition on_message() {
    return Condition([](SystemContext& cx) { return !cx.read<M>().empty(); }, "on_message");
}

}  // namespace engine

#include "engine/core/observer.hpp"
