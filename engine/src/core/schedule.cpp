#include "engine/core/schedule.hpp"

#include <algorithm>
#include <set>

#include "engine/core/detail/type_name.hpp"

namespace engine {

std::string_view phase_name(Phase phase) {
    switch (phase) {
        case Phase::Startup:
            return "Startup";
        case Phase::First:
            return "First";
        case Phase::PreUpdate:
            return "PreUpdate";
        case Phase::StateTransition:
            return "StateTransition";
        case Phase::FixedUpdate:
            return "FixedUpdate";
        case Phase::Update:
            return "Update";
        case Phase::PostUpdate:
            return "PostUpdate";
        case Phase::Last:
            return "Last";
    }
    return "?";
}

std::size_t Schedule::add(SystemFn fn, std::string name, SystemFnPtr function) {
    auto e = std::make_unique<Entry>();
    e->fn = std::move(fn);
    e->function = function;
    e->state.name = std::move(name);
    systems_.push_back(std::move(e));
    dirty_ = true;
    return systems_.size() - 1;
}

void Schedule::add_after(std::size_t index, std::string name) {
    systems_.at(index)->after.push_back({std::move(name), nullptr});
    dirty_ = true;
}

void Schedule::add_after(std::size_t index, SystemFnPtr function) {
    systems_.at(index)->after.push_back({{}, function});
    dirty_ = true;
}

void Schedule::add_before(std::size_t index, std::string name) {
    systems_.at(index)->before.push_back({std::move(name), nullptr});
    dirty_ = true;
}

void Schedule::add_before(std::size_t index, SystemFnPtr function) {
    systems_.at(index)->before.push_back({{}, function});
    dirty_ = true;
}

void Schedule::chain_link(std::size_t first, std::size_t second) {
    // Links by index, not by name, so a chain works even when several systems share a name.
    systems_.at(second)->after_ids.push_back(first);
    dirty_ = true;
}

void Schedule::add_condition(std::size_t index, Condition c) {
    add_shared_condition({index}, std::move(c));
}

void Schedule::add_shared_condition(const std::vector<std::size_t>& indices, Condition c) {
    // All indices get the same object, so the condition is evaluated at most once per run for the
    // group. The order does not depend on conditions, so dirty_ stays as it is.
    auto shared = std::make_shared<SharedCondition>(SharedCondition{c.fresh_copy()});
    for (auto i : indices) systems_.at(i)->conditions.push_back(shared);
}

// Topological order of the after/before edges; among systems free to run, the earliest registered
// goes first, so unordered systems keep registration order.
void Schedule::sort() {
    const std::size_t n = systems_.size();
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<std::size_t> waiting(n, 0);
    auto edge = [&](std::size_t from, std::size_t to) {
        next[from].push_back(to);
        ++waiting[to];
    };
    // Edges from every system matching `t` to system `i` (or back); a target matching none is misuse.
    auto link = [&](std::size_t i, const Target& t, bool after) {
        bool found = false;
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || !matches(*systems_[j], t)) continue;
            after ? edge(j, i) : edge(i, j);
            found = true;
        }
        if (!found)
            detail::fail("schedule " + name_ + ": " + systems_[i]->state.name + " runs " +
                         (after ? "after " : "before ") + describe(t));
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j : systems_[i]->after_ids) edge(j, i);
        for (const auto& t : systems_[i]->after) link(i, t, true);
        for (const auto& t : systems_[i]->before) link(i, t, false);
    }
    std::set<std::size_t> ready;
    for (std::size_t i = 0; i < n; ++i)
        if (waiting[i] == 0) ready.insert(i);
    sorted_.clear();
    while (!ready.empty()) {
        std::size_t i = *ready.begin();
        ready.erase(ready.begin());
        sorted_.push_back(systems_[i].get());
        for (std::size_t j : next[i])
            if (--waiting[j] == 0) ready.insert(j);
    }
    if (sorted_.size() != n) {
        std::string stuck;
        for (std::size_t i = 0; i < n; ++i)
            if (waiting[i] > 0) stuck += (stuck.empty() ? "" : ", ") + systems_[i]->state.name;
        detail::fail("schedule " + name_ + ": the after/before constraints form a cycle through " + stuck);
    }
    dirty_ = false;
}

bool Schedule::matches(const Entry& e, const Target& t) const {
    return t.function ? e.function == t.function : e.state.name == t.name;
}

std::string Schedule::describe(const Target& t) const {
    const std::string elsewhere = ", which is not a system of this schedule";
    if (!t.function) return "\"" + t.name + "\"" + elsewhere;
    if (names_) {
        auto it = names_->find(t.function);
        if (it != names_->end()) return it->second + elsewhere;
    }
    return "a function never added as a system";
}

void Schedule::check() {
    if (dirty_) sort();
}

void Schedule::run_systems(World& world) {
    if (dirty_) sort();
    const std::uint64_t run = runs_++;
    for (Entry* e : sorted_) {
        // all_of stops at the first false, so later conditions are not evaluated for this system.
        // The run number marks a stored value as current: the first system to reach a shared
        // condition evaluates it, and the others reuse that value even if the world has changed
        // since.
        bool go = std::all_of(e->conditions.begin(), e->conditions.end(), [&](const auto& c) {
            if (c->evaluated_in != run) {
                c->value = c->condition.evaluate(world);
                c->evaluated_in = run;
            }
            return c->value;
        });
        if (go) run_system(world, e->state, e->fn);
    }
}

void Schedule::run(World& world) {
    run_systems(world);
    world.flush_commands();
}

std::vector<std::string> Schedule::order() {
    if (dirty_) sort();
    std::vector<std::string> out;
    for (Entry* e : sorted_) out.push_back(e->state.name);
    return out;
}

SystemConfig& SystemConfig::after(SystemFnPtr function) {
    for (auto id : ids_) schedule_->add_after(id, function);
    return *this;
}

SystemConfig& SystemConfig::before(SystemFnPtr function) {
    for (auto id : ids_) schedule_->add_before(id, function);
    return *this;
}

SystemConfig& SystemConfig::after(std::string name) {
    for (auto id : ids_) schedule_->add_after(id, name);
    return *this;
}

SystemConfig& SystemConfig::before(std::string name) {
    for (auto id : ids_) schedule_->add_before(id, name);
    return *this;
}

SystemConfig& SystemConfig::run_if(Condition c) {
    schedule_->add_shared_condition(ids_, std::move(c));
    return *this;
}

SystemConfig& SystemConfig::chain() {
    // Ids {4, 5, 6} give the links 4 to 5 and 5 to 6; fewer than two ids add nothing.
    for (std::size_t k = 1; k < ids_.size(); ++k) schedule_->chain_link(ids_[k - 1], ids_[k]);
    return *this;
}

}  // namespace engine
