#pragma once
// Parent/Children components. Keep them consistent through World::set_parent / remove_parent.

#include <vector>

#include "engine/core/entity.hpp"

namespace engine {

// The parent of a child entity.
struct Parent {
    Entity entity;
    friend bool operator==(const Parent&, const Parent&) = default;
};

// The children of an entity, in the order they were attached.
struct Children {
    std::vector<Entity> entities;
    friend bool operator==(const Children&, const Children&) = default;
};

}  // namespace engine
