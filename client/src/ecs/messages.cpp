#include "ecs/messages.hpp"

#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/picking.hpp>
#include <engine/ui/text.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "components.hpp"
#include "ecs/text_formats.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client::ecs::messages {

using game_state::GameState;
using namespace engine::ui;

void clear_messages(engine::SystemContext& cx) {
    if (auto buffer = cx.get_resource_mut<resources::MessageBuffer>()) buffer->messages.clear();
}

void spawn_message_box(engine::SystemContext& cx) {
    if (!cx.query<const MessageBox>().is_empty()) return;
    auto& world = cx.world();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    Node node;
    node.position_type = PositionType::Absolute;
    node.right = px(0);
    node.bottom = px(10);
    node.width = percent(35);
    node.height = px(292);
    node.flex_direction = FlexDirection::Column;
    node.justify_content = JustifyContent::FlexEnd;
    auto commands = cx.commands();
    auto root =
        commands.spawn(node, BackgroundColor{engine::Color::srgb(0.0f, 0.0f, 0.0f, 0.5f)}, ZIndex{400},
                       engine::Name{"Messages"}, MessageBox{}, components::HudClickable{}, Pickable{false, true},
                       engine::Visibility::Hidden, engine::RenderLayers::layer(ui::UI_LAYER));
    const ui::LabelStyle style = ui::centred_style(fonts.orbitron, 16.0f, theme.text_box_background_color);
    for (std::size_t i = 0; i < MESSAGE_LINES; ++i) {
        ui::spawn_child(commands, root.id(), ui::label(" ", style), engine::Visibility::Visible, Pickable::ignore());
    }
}

void despawn_message_box(engine::SystemContext& cx) {
    for (auto e : cx.query<engine::Entity>(engine::With<MessageBox>{}).entities()) cx.commands().despawn(e);
}

void update_messages_visibility(engine::SystemContext& cx) {
    auto& world = cx.world();
    auto boxes = cx.query<engine::Entity>(engine::With<MessageBox>{}).entities();
    if (boxes.size() != 1) return;
    const engine::Entity box = boxes.front();
    const auto& state = world.resource<engine::State<GameState>>().current;
    const auto& hud = world.resource<resources::VisibleHudElements>();
    const auto& buffer = world.resource<resources::MessageBuffer>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const double now = world.resource<engine::Time<engine::Real>>().elapsed_secs_f64();

    const bool shown = state == GameState::Game && hud.messages;
    if (auto visibility = world.get_mut<engine::Visibility>(box)) {
        visibility.set_if_neq(shown ? engine::Visibility::Visible : engine::Visibility::Hidden);
    }
    const auto children = world.children_of(box);
    const std::size_t n = children.size();
    for (std::size_t p = 0; p < n; ++p) {
        const std::size_t i = n - 1 - p;
        std::string text = " ";
        engine::Color color = theme.neutral_color.with_alpha(0.0f).to_color();
        if (i < buffer.messages.size()) {
            const auto& m = buffer.messages[i];
            const float alpha = text_formats::message_alpha(shown, now - m.received_secs);
            text = m.text;
            color =
                assets::theme::faction_color(theme, static_cast<std::uint8_t>(m.faction)).with_alpha(alpha).to_color();
        }
        if (auto t = world.get_mut<Text>(children[p])) t.set_if_neq(Text{text});
        if (auto c = world.get_mut<TextColor>(children[p])) c.set_if_neq(TextColor{color});
    }
}

void MessagesPlugin(engine::App& app) {
    app.on_enter<clear_messages>(GameState::ConnectGameServer);
    app.on_enter<spawn_message_box>(GameState::FactionSelection);
    app.on_enter<despawn_message_box>(GameState::ShowLobbies);
    app.on_enter<despawn_message_box>(GameState::InLobby);
    app.add_system<update_messages_visibility>(engine::Phase::Update).run_if(engine::any_with_component<MessageBox>());
}

}  // namespace client::ecs::messages
