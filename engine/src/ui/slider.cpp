// Slider interaction. Steps per frame: start interactions from left presses on sliders (a press on the
// track moves the value at once); drag with the cursor; end with a final value on the release.

#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/hierarchy.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

namespace engine::ui {

float slider_quantize(float raw, const SliderRange& range, float step, std::int32_t digits) {
    const float lo = std::min(range.start, range.end), hi = std::max(range.start, range.end);
    float v = std::clamp(raw, lo, hi);
    if (step > 0.0f) v = range.start + std::round((v - range.start) / step) * step;
    if (digits >= 0) {
        const float f = std::pow(10.0f, static_cast<float>(digits));
        v = std::round(v * f) / f;
    }
    return std::clamp(v, lo, hi);
}

void slider_self_update(On<ValueChange>& event, SystemContext& cx) {
    const Entity slider = event.entity();
    if (auto v = cx.world().get_mut<SliderValue>(slider)) v.set_if_neq(SliderValue{event->value});
}

namespace {

// The slider at or above `e`, and whether the way up passed a thumb.
std::optional<std::pair<Entity, bool>> slider_of(World& w, Entity e) {
    bool on_thumb = false;
    for (int depth = 0; depth < 4096 && w.is_alive(e); ++depth) {
        on_thumb = on_thumb || w.has<SliderThumb>(e);
        if (w.has<Slider>(e)) return std::make_pair(e, on_thumb);
        const Parent* p = w.get<Parent>(e);
        if (!p) break;
        e = p->entity;
    }
    return std::nullopt;
}

const ComputedNode* thumb_of(World& w, Entity slider) {
    for (Entity d : w.descendants_of(slider))
        if (w.has<SliderThumb>(d)) return w.get<ComputedNode>(d);
    return nullptr;
}

// The raw value under physical x, with the thumb centre travelling along the content box.
float value_at(World& w, Entity slider, float x) {
    const ComputedNode* cn = w.get<ComputedNode>(slider);
    const SliderRange* range = w.get<SliderRange>(slider);
    const SliderRange r = range ? *range : SliderRange{};
    if (!cn) return r.start;
    const float left = cn->position.x + cn->border.left + cn->padding.left;
    const float width = cn->size.x - cn->border.left - cn->border.right - cn->padding.left - cn->padding.right;
    const ComputedNode* thumb = thumb_of(w, slider);
    const float tw = thumb ? thumb->size.x : 0.0f;
    const float travel = width - tw;
    const float t = travel > 0.0f ? std::clamp((x - left - tw * 0.5f) / travel, 0.0f, 1.0f) : 0.0f;
    return r.start + t * (r.end - r.start);
}

float quantized(World& w, Entity slider, float raw) {
    const SliderRange* range = w.get<SliderRange>(slider);
    const SliderStep* step = w.get<SliderStep>(slider);
    const SliderPrecision* prec = w.get<SliderPrecision>(slider);
    return slider_quantize(raw, range ? *range : SliderRange{}, step ? step->step : 0.0f, prec ? prec->digits : -1);
}

// Records the reported value on the drag state, then triggers the change.
void report(World& w, Entity slider, float v, bool is_final) {
    if (auto d = w.get_mut<SliderDragState>(slider)) d->value = v;
    trigger(w, slider, ValueChange{slider, v, is_final});
}

float last_value(World& w, Entity slider) {
    const SliderDragState* d = w.get<SliderDragState>(slider);
    return d ? d->value : 0.0f;
}

}  // namespace

void ui_slider_interaction(SystemContext& cx) {
    World& w = cx.world();
    const PointerState* ps = w.get_resource<PointerState>();
    if (!ps) return;
    const std::optional<Vec2> cursor = ps->position;
    bool released = false;

    for (const PointerState::ButtonEvent& ev : ps->frame_buttons) {
        if (ev.button != MouseButton::Left) continue;
        if (ev.state == ButtonState::Released) {
            released = true;
            continue;
        }
        // The top-most hovered node inside a slider: nodes above it that let hits through (hover-only
        // overlays) must not swallow the press.
        std::optional<std::pair<Entity, bool>> found;
        for (Entity target : ev.targets)
            if ((found = slider_of(w, target))) break;
        if (!found) continue;
        const auto [slider, on_thumb] = *found;
        const SliderValue* sv = w.get<SliderValue>(slider);
        SliderDragState drag{true, 0.0f, sv ? sv->value : 0.0f};
        if (on_thumb) {
            const ComputedNode* thumb = thumb_of(w, slider);
            if (thumb && cursor) drag.grab_offset = cursor->x - thumb->center().x;
        }
        w.insert(slider, drag);
        if (!on_thumb && cursor) {
            const float v = quantized(w, slider, value_at(w, slider, cursor->x));
            if (v != last_value(w, slider)) report(w, slider, v, false);
        }
    }

    std::vector<Entity> active;
    for (auto [e, drag] : w.query<Entity, const SliderDragState>())
        if (drag.dragging) active.push_back(e);
    for (Entity slider : active) {
        const SliderDragState* d = w.get<SliderDragState>(slider);
        if (!d || !w.has<Slider>(slider)) continue;
        if (cursor) {
            const float v = quantized(w, slider, value_at(w, slider, cursor->x - d->grab_offset));
            if (v != d->value) report(w, slider, v, false);
        }
        if (released) {
            if (auto m = w.get_mut<SliderDragState>(slider)) m->dragging = false;
            report(w, slider, last_value(w, slider), true);
        }
    }
}

}  // namespace engine::ui
