#pragma once
// Internal (not API): message cursors of the input systems and the fold step.

#include <cstdint>

#include "engine/core/world.hpp"

namespace engine::detail {

struct InputCursors {
    std::uint64_t keyboard = 0, mouse = 0, wheel = 0, cursor = 0;
};

// Folds this frame's input messages into the input resources and the window cursor.
void fold_input(World& w);

}  // namespace engine::detail
