#pragma once
// Sprite-sheet animation: steps an entity's sprite cell on its own timer.

#include <cstdint>

#include <engine/core/app.hpp>
#include <engine/core/timer.hpp>

namespace client::ecs::animation {

// The cells of a sprite-sheet animation and its timer.
struct Animation {
  engine::Timer timer;
  std::uint64_t current = 0;  // the cell on show
  std::uint64_t first = 0;    // the cell a looping animation starts again at
  std::uint64_t last = 0;     // the final cell
  bool looping = false;
};

// Update phase, every frame: advances each Animation's timer by the game-time delta; when it finished
// during this advance, steps one cell (looping back to `first`) on an atlas sprite, and gives a
// finished non-looping animation a RemainingLifetime of zero so it is despawned this frame.
void animate_sprite(engine::SystemContext& cx);

// Adds animate_sprite.
class AnimationPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ecs::animation
