#pragma once
// Torpedoes on screen: an animated sprite in the faction's colour with a launch sound, and the
// explosion with its sound when the torpedo is destroyed.

#include <engine/core/app.hpp>

namespace client::ecs::game::torpedo {

// Flying cells 0..19 of the sheet; the explosion runs from cell 20 to the last.
inline constexpr std::uint64_t LAST_FLYING_CELL = 19;
inline constexpr std::uint64_t FIRST_EXPLOSION_CELL = 20;

void spawn_torpedos(engine::SystemContext& cx);
void explosion_animation(engine::SystemContext& cx);

void TorpedoPlugin(engine::App& app);

}  // namespace client::ecs::game::torpedo
