#include "ui/mouse.hpp"

#include <engine/ui/node.hpp>

#include "assets/theme_assets.hpp"
#include "fatal.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client::ui::mouse {

void acquire_focus_on_click(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* collection = world.get_resource<assets::theme::ThemeAssets>();
    const auto* store = world.get_resource<engine::Assets<assets::theme::Theme>>();
    const assets::theme::Theme* theme = collection && store ? store->get(collection->theme) : nullptr;
    if (theme == nullptr) fatal("Missing default theme");

    const engine::Entity clicked = event.entity();
    const auto* focus = world.get_resource<resources::FocusElement>();
    if (focus && focus->entity == clicked) return;
    const bool focusable = world.has<engine::ui::BorderColor>(clicked) && world.has<FocusOrder>(clicked);
    if (focus) {
        const resources::FocusElement old = *focus;
        if (world.has<FocusOrder>(old.entity)) {
            if (auto border = world.get_mut<engine::ui::BorderColor>(old.entity)) {
                border.set_if_neq(engine::ui::BorderColor::all(old.border_color));
            }
        }
    }
    if (!focusable) return;
    // The previous border is already restored; move_focus restores it once more harmlessly.
    move_focus(world, clicked, theme->focus_color.to_color());
}

}  // namespace client::ui::mouse
