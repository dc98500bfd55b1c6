#pragma once
// Schedules: named phases in a fixed order; systems run in registration order unless ordered.
//
// A system is named after its function ("client::ecs::music::handle_music", anonymous namespaces left
// out); lambdas get the name given to them. Ordering refers to a function (`.after(handle_undocked)`)
// or to a name (`.after("fold_input")`) of the same schedule. A reference that matches no system, or
// constraints that form a cycle, are checked failures when the schedule is first ordered: at the app's
// first frame for every schedule, later when systems are added.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/system.hpp"

namespace engine {

// The phases: Startup once, then every frame First .. Last (FixedUpdate zero or more times).
enum class Phase { Startup, First, PreUpdate, StateTransition, FixedUpdate, Update, PostUpdate, Last };

// "Startup", "First", "PreUpdate", "StateTransition", "FixedUpdate", "Update", "PostUpdate", "Last".
std::string_view phase_name(Phase phase);

// A named system for group registration.
struct NamedSystem {
    std::string name;
    SystemFn fn;
};

// Names of the functions added as systems anywhere in an app, for failure messages.
using SystemNames = std::map<SystemFnPtr, std::string>;

// An ordered list of systems; running it runs each (if its conditions hold) and then applies commands.
class Schedule {
public:
    // `names` (may be null, must outlive the schedule) names functions in failure messages.
    explicit Schedule(std::string name = "schedule", const SystemNames* names = nullptr)
        : name_(std::move(name)), names_(names) {}
    // Adds a system; `function` (if any) is the function it runs, for ordering by function. Returns its index.
    std::size_t add(SystemFn fn, std::string name, SystemFnPtr function = nullptr);
    // System `index` runs after every system named `name`.
    void add_after(std::size_t index, std::string name);
    // System `index` runs after every system running `function`.
    void add_after(std::size_t index, SystemFnPtr function);
    // System `index` runs before every system named `name`.
    void add_before(std::size_t index, std::string name);
    // System `index` runs before every system running `function`.
    void add_before(std::size_t index, SystemFnPtr function);
    // System `second` runs after system `first`.
    void chain_link(std::size_t first, std::size_t second);
    // System `index` runs only when `c` holds (all conditions must hold).
    void add_condition(std::size_t index, Condition c);
    // Systems `indices` run only when `c` holds; `c` is evaluated once per run of the schedule, when
    // the first of them is reached.
    void add_shared_condition(const std::vector<std::size_t>& indices, Condition c);
    // Runs the systems in order, then applies the queued commands.
    void run(World& world);
    // Runs the systems in order without applying commands.
    void run_systems(World& world);
    // System names in run order.
    std::vector<std::string> order();
    // Orders the systems if needed: checked failure on a reference to no system or a cycle.
    void check();
    std::size_t size() const { return systems_.size(); }
    const std::string& name() const { return name_; }

private:
    struct SharedCondition {
        Condition condition;
        std::uint64_t evaluated_in = ~std::uint64_t{0};
        bool value = false;
    };
    // A system named `name`, or (when `function` is set) the systems running `function`.
    struct Target {
        std::string name;
        SystemFnPtr function = nullptr;
    };
    struct Entry {
        SystemFn fn;
        SystemFnPtr function = nullptr;
        detail::SystemState state;
        std::vector<Target> after;
        std::vector<Target> before;
        std::vector<std::size_t> after_ids;
        std::vector<std::shared_ptr<SharedCondition>> conditions;
    };
    void sort();
    bool matches(const Entry& e, const Target& t) const;
    std::string describe(const Target& t) const;

    std::string name_;
    const SystemNames* names_;
    std::vector<std::unique_ptr<Entry>> systems_;
    std::vector<Entry*> sorted_;
    bool dirty_ = true;
    std::uint64_t runs_ = 0;
};

// Builder returned when systems are added: ordering and run conditions.
class SystemConfig {
public:
    SystemConfig(Schedule& schedule, std::vector<std::size_t> ids) : schedule_(&schedule), ids_(std::move(ids)) {}
    // Run after every system running `function` in the same schedule.
    SystemConfig& after(SystemFnPtr function);
    // Run after every system named `name` in the same schedule.
    SystemConfig& after(std::string name);
    // Run before every system running `function` in the same schedule.
    SystemConfig& before(SystemFnPtr function);
    // Run before every system named `name` in the same schedule.
    SystemConfig& before(std::string name);
    // Run only when `c` holds; for a group, `c` is evaluated once per frame for all its systems.
    SystemConfig& run_if(Condition c);
    // For a group: each system runs after the previous one of the group.
    SystemConfig& chain();

private:
    Schedule* schedule_;
    std::vector<std::size_t> ids_;
};

}  // namespace engine
