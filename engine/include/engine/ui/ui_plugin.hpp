#pragma once
// The UI plugin: layout and drawing of UI nodes, picking and the slider.
//
// Frame model:
//   PreUpdate:  fold_input (window) -> ui_picking -> ui_slider_interaction (this frame's cursor and
//               buttons against the previous frame's layout)
//   PostUpdate: ui_layout (only when something it depends on changed: writes ComputedNode,
//               clamps ScrollPosition and rebuilds the UiDrawList items)
// A node with RenderLayers is drawn by the highest-order active window camera sharing a layer with
// it; a node without them follows its parent; otherwise the renderer's default UI camera draws it.
// Needs the window plugin (primary window, input messages) and the render plugin (asset stores).

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"

namespace engine::ui {

struct UiPlugin : Plugin {
    void build(App& app) override;
};

// Lays out every UI node and rebuilds the draw list when anything changed since its last run.
void ui_layout(SystemContext& cx);

}  // namespace engine::ui
