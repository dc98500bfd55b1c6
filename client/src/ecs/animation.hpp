#pragma once
// Sprite-sheet animation: one cell per finished timer period; a finished one-shot animation
// removes its entity.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/timer.hpp>

namespace client::ecs::animation {

struct Animation {
    engine::Timer timer;
    std::uint64_t current = 0;  // the cell on show
    std::uint64_t first = 0;    // where a looping animation starts again
    std::uint64_t last = 0;     // the final cell
    bool looping = false;
};

// Update phase: advances every Animation of an entity with a sprite.
void animate_sprite(engine::SystemContext& cx);

void AnimationPlugin(engine::App& app);

}  // namespace client::ecs::animation
