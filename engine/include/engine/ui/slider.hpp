#pragma once
// The slider widget: a node with `Slider`, a value in a range, an optional step and precision, and a
// descendant marked `SliderThumb` that is dragged along the slider's content box.
//
// A left press on the slider starts an interaction: on the thumb it grabs the thumb, elsewhere (the
// track) it moves the value to the pointer at once. Moving the pointer while pressed drags. Each new
// value triggers `ValueChange` on the slider with `is_final` false; releasing the button ends the
// interaction with one `ValueChange` whose `is_final` is true. The slider's own value changes only
// through an observer such as `slider_self_update`.

#include <cstdint>

#include "engine/core/entity.hpp"
#include "engine/core/observer.hpp"
#include "engine/core/system.hpp"

namespace engine::ui {

// Marker of the slider root.
struct Slider {};

struct SliderValue {
    float value = 0.0f;
    friend bool operator==(const SliderValue&, const SliderValue&) = default;
};

struct SliderRange {
    float start = 0.0f;
    float end = 1.0f;
    friend bool operator==(const SliderRange&, const SliderRange&) = default;
};

// Values snap to start + k * step (0: no snapping).
struct SliderStep {
    float step = 0.0f;
    friend bool operator==(const SliderStep&, const SliderStep&) = default;
};

// Values are rounded to this many decimal places.
struct SliderPrecision {
    std::int32_t digits = 3;
    friend bool operator==(const SliderPrecision&, const SliderPrecision&) = default;
};

// Marker of the slider's thumb (a descendant of the slider).
struct SliderThumb {};

// The state of an interaction with a slider (kept on the slider entity).
struct SliderDragState {
    bool dragging = false;
    float grab_offset = 0.0f;  // pointer x minus the thumb centre at the press
    float value = 0.0f;        // the last value reported
    friend bool operator==(const SliderDragState&, const SliderDragState&) = default;
};

// Triggered on the slider when an interaction produces a value.
struct ValueChange {
    Entity source = Entity::null();
    float value = 0.0f;
    bool is_final = false;
};

// The value a slider takes for a raw value: snapped to the step, rounded to the precision, clamped.
float slider_quantize(float raw, const SliderRange& range, float step, std::int32_t digits);

// Observer that writes a reported value into the slider's SliderValue.
void slider_self_update(On<ValueChange>& event, SystemContext& cx);

// The slider interaction system (registered by UiPlugin in the pre-update phase, after picking).
void ui_slider_interaction(SystemContext& cx);

}  // namespace engine::ui
