#pragma once
// Click-to-focus for focusable widgets.

#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>

namespace client::ui::mouse {

// Observer of clicks on a widget: moves the keyboard focus to it when it is focusable (click
// sound, FocusElement, border in the theme's focus colour), restoring the previous widget's
// border. Stops the client with "Missing default theme" when the theme asset is not loaded.
void acquire_focus_on_click(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);

}  // namespace client::ui::mouse
