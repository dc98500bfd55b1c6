#pragma once
// Schedules: named phases in a fixed order; systems run in registration order unless ordered.

#include <cstddef>
#include <cstdint>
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

// An ordered list of systems; running it runs each (if its conditions hold) and then applies commands.
class Schedule {
public:
    explicit Schedule(std::string name = "schedule") : name_(std::move(name)) {}
    // Adds a system; returns its index.
    std::size_t add(SystemFn fn, std::string name);
    // System `index` runs after every system named `name` (ignored when none has that name).
    void add_after(std::size_t index, std::string name);
    // System `index` runs before every system named `name`.
    void add_before(std::size_t index, std::string name);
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
    std::size_t size() const { return systems_.size(); }
    const std::string& name() const { return name_; }

private:
    struct SharedCondition {
        Condition condition;
        std::uint64_t evaluated_in = ~std::uint64_t{0};
        bool value = false;
    };
    struct Entry {
        SystemFn fn;
        detail::SystemState state;
        std::vector<std::string> after;
        std::vector<std::string> before;
        std::vector<std::size_t> after_ids;
        std::vector<std::shared_ptr<SharedCondition>> conditions;
    };
    void sort();

    std::string name_;
    std::vector<std::unique_ptr<Entry>> systems_;
    std::vector<Entry*> sorted_;
    bool dirty_ = true;
    std::uint64_t runs_ = 0;
};

// Builder returned when systems are added: ordering and run conditions.
class SystemConfig {
public:
    SystemConfig(Schedule& schedule, std::vector<std::size_t> ids) : schedule_(&schedule), ids_(std::move(ids)) {}
    // Run after every system named `name` in the same schedule.
    SystemConfig& after(std::string name);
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
