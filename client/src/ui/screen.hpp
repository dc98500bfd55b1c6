#pragma once
// Pieces every menu screen shares: the click sound, the state change of a control, and removing
// the screen when its state is left.

#include <engine/core/commands.hpp>
#include <engine/core/query.hpp>
#include <engine/core/system.hpp>

#include "game_state.hpp"
#include "resources.hpp"

namespace client::ui::screen {

// The click sound at volume 1.0.
void play_click(engine::SystemContext& cx);
// Click sound, then `next` requested as the next GameState.
void click_and_go(engine::SystemContext& cx, game_state::GameState next);

// Removes FocusElement when `remove_focus`, then despawns the screen root marked `Root` with its
// descendants when exactly one exists.
template <class Root>
void despawn_screen(engine::SystemContext& cx, bool remove_focus = true) {
    if (remove_focus) cx.commands().remove_resource<resources::FocusElement>();
    const auto roots = cx.query<engine::Entity>(engine::With<Root>{}).entities();
    if (roots.size() == 1) cx.commands().despawn(roots.front());
}

}  // namespace client::ui::screen
