#include <utility>

#include "engine/core/system.hpp"

namespace engine {

struct Condition::Node {
    enum class Kind { Leaf, And, Or, Not } kind = Kind::Leaf;
    Fn fn;
    std::string name;
    mutable detail::SystemState state;
    std::shared_ptr<Node> a;
    std::shared_ptr<Node> b;

    std::shared_ptr<Node> clone() const {
        auto n = std::make_shared<Node>();
        n->kind = kind;
        n->fn = fn;
        n->name = name;
        // Only the name is carried over; the rest of the state starts out new, so the copy shares
        // none of it with the original.
        n->state.name = state.name;
        if (a) n->a = a->clone();
        if (b) n->b = b->clone();
        return n;
    }

    bool eval(World& world) const {
        switch (kind) {
            case Kind::Leaf: {
                bool result = false;
                run_system(world, state, [&](SystemContext& cx) { result = fn(cx); });
                return result;
            }
            case Kind::And:
                return a->eval(world) && b->eval(world);
            case Kind::Or:
                return a->eval(world) || b->eval(world);
            case Kind::Not:
                return !a->eval(world);
        }
        return false;
    }
};

Condition::Condition(Fn fn, std::string name) : node_(std::make_shared<Node>()) {
    node_->fn = std::move(fn);
    // Copied here because the next line moves name away.
    node_->name = name;
    node_->state.name = std::move(name);
}

bool Condition::evaluate(World& world) const {
    return node_->eval(world);
}

const std::string& Condition::name() const {
    return node_->name;
}

Condition Condition::fresh_copy() const {
    return Condition(node_->clone());
}

Condition operator&&(Condition a, Condition b) {
    auto n = std::make_shared<Condition::Node>();
    n->kind = Condition::Node::Kind::And;
    n->name = "(" + a.name() + " && " + b.name() + ")";
    // Operands are shared, not copied, so a condition used in two expressions has one state for
    // both until fresh_copy() separates them.
    n->a = a.node_;
    n->b = b.node_;
    return Condition(std::move(n));
}

Condition operator||(Condition a, Condition b) {
    auto n = std::make_shared<Condition::Node>();
    n->kind = Condition::Node::Kind::Or;
    n->name = "(" + a.name() + " || " + b.name() + ")";
    n->a = a.node_;
    n->b = b.node_;
    return Condition(std::move(n));
}

Condition operator!(Condition a) {
    auto n = std::make_shared<Condition::Node>();
    n->kind = Condition::Node::Kind::Not;
    n->name = "!" + a.name();
    n->a = a.node_;
    return Condition(std::move(n));
}

}  // namespace engine
