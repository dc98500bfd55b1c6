#include "ui/scale.hpp"

#include <algorithm>
#include <engine/core/query.hpp>
#include <engine/render/text2d.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/window.hpp>

namespace client::ui::scale {

float ui_factor_for(float logical_height) {
    return std::clamp(logical_height / 1080.0f, 1.0f, 3.0f);
}

void update_ui_factor(engine::SystemContext& cx) {
    auto window = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    if (!window) return;
    const auto& [w] = *window;
    const float factor = ui_factor_for(static_cast<float>(w.physical_height()) / w.scale_factor());
    if (auto f = cx.get_resource_mut<UiFactor>()) {
        if (f.read().value != factor) f->value = factor;
    } else {
        cx.world().insert_resource(UiFactor{factor});
    }
    if (auto s = cx.get_resource_mut<engine::ui::UiScale>()) {
        if (s.read().value != factor) s->value = factor;
    } else {
        cx.world().insert_resource(engine::ui::UiScale{factor});
    }
}

void scale_texts(engine::SystemContext& cx) {
    const auto* factor = cx.get_resource<UiFactor>();
    if (factor == nullptr) return;
    const float f = factor->value;
    const bool factor_changed = cx.resource_changed<UiFactor>();
    for (auto [base, text] : cx.query<engine::Ref<ScaledText>, engine::Mut<engine::Text2d>>()) {
        if (!factor_changed && !base.is_changed()) continue;
        const float size = base->value * f;
        if (text.read().font_size != size) text->font_size = size;
    }
}

void UiScalePlugin(engine::App& app) {
    app.init_resource<UiFactor>();
    app.add_systems<update_ui_factor, scale_texts>(engine::Phase::Update).chain();
}

}  // namespace client::ui::scale
