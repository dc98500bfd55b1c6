#include "engine/ui/ui_plugin.hpp"

#include "engine/render/ui_draw.hpp"

namespace engine::ui {

void UiPlugin::build(App& app) {
    app.init_resource<UiScale>();
    app.init_resource<PointerState>();
    app.init_resource<UiDrawList>();
    // Picking reads the cursor that the window plugin's "fold_input" updates from this frame's messages,
    // whichever plugin was added first.
    app.add_systems(Phase::PreUpdate, {{"ui_picking", ui_picking}, {"ui_slider_interaction", ui_slider_interaction}})
        .chain()
        .after("fold_input");
    app.add_system(Phase::PostUpdate, ui_layout, "ui_layout");
}

}  // namespace engine::ui
