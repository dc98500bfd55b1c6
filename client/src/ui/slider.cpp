#include "ui/slider.hpp"

#include <algorithm>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/slider.hpp>

#include "ui/mod.hpp"

namespace client::ui::slider {

using namespace engine::ui;

engine::EntityCommands detail::spawn_slider(engine::Commands commands, engine::Entity parent,
                                            const assets::theme::Theme& theme, Val width, float value, float step) {
    const auto layer = engine::RenderLayers::layer(UI_LAYER);

    Node track;
    track.position_type = PositionType::Absolute;
    track.left = px(0);
    track.right = px(0);
    track.top = px(8);
    track.height = px(8);
    auto track_e =
        commands.spawn(track, BorderRadius::all(px(4)), BackgroundColor{theme.neutral_color.to_color()}, layer);

    Node fill;
    fill.height = px(8);
    fill.min_width = px(0);
    fill.flex_basis = px(0);
    fill.flex_grow = value;
    auto fill_e = commands.spawn(fill, BorderRadius::all(px(4)), BackgroundColor{theme.text_color.to_color()}, layer);

    Node thumb;
    thumb.width = px(24);
    thumb.height = px(24);
    thumb.flex_grow = 0.0f;
    thumb.flex_shrink = 0.0f;
    auto thumb_e = commands.spawn(thumb, BorderRadius::all(px(1000)), BackgroundColor{theme.text_color.to_color()},
                                  SliderThumb{}, layer);

    Node remainder;
    remainder.height = px(8);
    remainder.min_width = px(0);
    remainder.flex_basis = px(0);
    remainder.flex_grow = 1.0f - value;
    auto remainder_e = commands.spawn(remainder, BorderRadius::all(px(4)), layer);

    Node root;
    root.width = width;
    root.height = px(24);
    root.align_items = AlignItems::Center;
    auto root_e =
        commands.spawn(root, Slider{}, SliderValue{value}, SliderRange{0.0f, 1.0f}, SliderStep{step},
                       SliderPrecision{3}, SliderParts{fill_e.id(), remainder_e.id()}, engine::Name{"Slider"}, layer);
    root_e.set_parent(parent);
    root_e.observe<ValueChange>(slider_self_update);
    for (auto* child : {&track_e, &fill_e, &thumb_e, &remainder_e}) child->set_parent(root_e.id());
    return root_e;
}

void update_slider_visuals(engine::SystemContext& cx) {
    auto& world = cx.world();
    std::vector<std::pair<SliderParts, float>> changed;
    for (auto [e, value, parts] :
         cx.query<engine::Entity, const SliderValue, const SliderParts>(engine::Changed<SliderValue>{})) {
        changed.emplace_back(parts, std::clamp(value.value, 0.0f, 1.0f));
    }
    for (const auto& [parts, v] : changed) {
        if (auto node = world.get_mut<Node>(parts.fill)) {
            if (node.read().flex_grow != v) node->flex_grow = v;
        }
        if (auto node = world.get_mut<Node>(parts.remainder)) {
            if (node.read().flex_grow != 1.0f - v) node->flex_grow = 1.0f - v;
        }
    }
}

void SliderPlugin(engine::App& app) {
    app.add_system<update_slider_visuals>(engine::Phase::Update);
}

}  // namespace client::ui::slider
