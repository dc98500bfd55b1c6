#pragma once
// The UI scale that follows the window height, and world texts scaled with it.

#include <engine/core/app.hpp>

namespace client::ui::scale {

// The current UI scale factor (1.0 to 3.0).
struct UiFactor {
    float value = 1.0f;
    bool operator==(const UiFactor&) const = default;
};

// A text's base font size before the UI factor.
struct ScaledText {
    float value = 20.0f;
    bool operator==(const ScaledText&) const = default;
};

// Logical height / 1080, clamped to 1.0 .. 3.0.
float ui_factor_for(float logical_height);

// Update phase: UiFactor and the engine's UI scale from the single primary window.
void update_ui_factor(engine::SystemContext& cx);
// Update phase, after update_ui_factor: font size := ScaledText x UiFactor where either changed.
void scale_texts(engine::SystemContext& cx);

void UiScalePlugin(engine::App& app);

}  // namespace client::ui::scale
