#include "ecs/settings.hpp"

#include <algorithm>
#include <cmath>
#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "../settings.hpp"  // client/src/settings.hpp; the bare name is ecs/settings.hpp here
#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ecs/text_formats.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "ui/back.hpp"
#include "ui/mod.hpp"
#include "ui/scroll.hpp"
#include "ui/settings_button.hpp"

namespace client::ecs::settings {

using namespace engine::ui;
using game_state::GameState;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto volumes = world.resource<::client::settings::Settings>();
    std::uint8_t origin = static_cast<std::uint8_t>(GameState::PreAuthentication);
    if (const auto* o = world.get_resource<ui::settings_button::SettingsOrigin>()) origin = o->value;

    const ui::LabelStyle style = ui::centred_style(fonts.orbitron, 20.0f, theme.text_color);
    const auto layer = engine::RenderLayers::layer(ui::UI_LAYER);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(FlexDirection::Column), SettingsUi{});
    auto back = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    ui::back::with_back_action(back, origin);
    ui::spawn_child(commands, root.id(), ui::label("Settings", style));

    Node list;
    list.width = vw(50);
    list.height = vh(60);
    list.margin = UiRect::all(px(10));
    list.flex_direction = FlexDirection::Column;
    list.overflow = Overflow::scroll_y();
    auto list_e = commands.spawn(list, BackgroundColor{theme.text_box_background_color.to_color()}, ScrollPosition{},
                                 Hovered{}, SettingsList{}, engine::Name{"Settings list"}, layer);
    list_e.set_parent(root.id());

    struct Row {
        const char* title;
        std::uint8_t setting;
        float value;
    } rows[] = {{"Music volume", 0, volumes.music}, {"Effect volume", 1, volumes.effects}};
    for (const auto& r : rows) {
        Node row;
        row.padding = UiRect::all(px(10));
        row.align_items = AlignItems::Center;
        row.justify_content = JustifyContent::SpaceBetween;
        row.flex_shrink = 0.0f;
        auto row_e = commands.spawn(row, engine::Name{r.title}, layer);
        row_e.set_parent(list_e.id());
        auto title = ui::spawn_child(commands, row_e.id(), ui::label(r.title, style));
        Node title_node;
        title_node.flex_shrink = 0.0f;  // the title keeps its line; the list scrolls instead
        title.insert(title_node);

        Node controls;
        controls.flex_direction = FlexDirection::Row;
        controls.align_items = AlignItems::Center;
        controls.column_gap = px(15);
        auto controls_e = commands.spawn(controls, layer);
        controls_e.set_parent(row_e.id());
        auto slider = ui::slider::spawn_slider(commands, controls_e.id(), theme, vw(20), VolumeSetting{r.setting},
                                               r.value, 0.05f);
        slider.observe<ValueChange>(setting_changed);
        auto percent = ui::spawn_child(commands, controls_e.id(), ui::label(text_formats::percent_text(r.value), style),
                                       PercentLabel{slider.id()});
        Node percent_node;
        percent_node.min_width = px(60);
        percent.insert(percent_node);
    }
}

void despawn_ui(engine::SystemContext& cx) {
    cx.commands().remove_resource<resources::FocusElement>();
    auto roots = cx.query<engine::Entity>(engine::With<SettingsUi>{}).entities();
    if (roots.size() == 1) cx.commands().despawn(roots.front());
}

void setting_changed(engine::On<ValueChange>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* setting = world.get<VolumeSetting>(event.entity());
    if (setting == nullptr) return;
    // Clamped before it is stored; a NaN value (std::clamp passes it through) counts as 0.
    const float v = std::isnan(event->value) ? 0.0f : std::clamp(event->value, 0.0f, 1.0f);
    auto volumes = world.resource_mut<::client::settings::Settings>();
    if (setting->value == 0) {
        volumes->music = v;
    } else {
        volumes->effects = v;
    }
    if (!event->is_final) return;
    if (auto error = ::client::settings::save_settings(volumes.read())) {
        engine::log::warn("Could not save the settings: {}", error->message);
    }
}

void update_percent_labels(engine::SystemContext& cx) {
    auto sliders = cx.query<engine::Ref<SliderValue>>();
    for (auto [label, text] : cx.query<const PercentLabel, engine::Mut<Text>>()) {
        const auto slider = sliders.get(label.slider);
        if (!slider) continue;
        const auto& [value] = *slider;
        if (value.is_changed()) text.set_if_neq(Text{text_formats::percent_text(value->value)});
    }
}

void SettingsPlugin(engine::App& app) {
    app.on_enter<spawn_ui>(GameState::Settings);
    app.on_exit<despawn_ui>(GameState::Settings);
    app.add_system<update_percent_labels>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Settings));
    app.add_system<ui::scroll::scroll_list<SettingsList>>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Settings));
}

}  // namespace client::ecs::settings
