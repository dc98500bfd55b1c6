#include "engine/ui/ui_plugin.hpp"

#include "engine/render/ui_draw.hpp"

namespace engine::ui {

void UiPlugin::build(App& app) {
    app.init_resource<UiScale>();
    app.init_resource<PointerState>();
    app.init_resource<UiDrawList>();
    // Picking reads the cursor that the window plugin's "fold_input" updates from this frame's messages,
    // whichever plugin was added first.
    app.add_systems<ui_picking, ui_slider_interaction>(Phase::PreUpdate).chain().after("fold_input");
    app.add_system<ui_layout>(Phase::PostUpdate);
}

}  // namespace engine::ui
