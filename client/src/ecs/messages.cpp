#include "ecs/messages.hpp"

#include <algorithm>
#include <vector>

#include <engine/core/commands.hpp>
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

void clear_messages(engine::SystemContext& cx) {
  if (auto buffer = cx.get_resource_mut<resources::MessageBuffer>()) buffer->messages.clear();
}

void spawn_message_box(engine::SystemContext& cx) {
  if (!cx.query<const MessageBox>().is_empty()) return;
  const auto& theme = cx.resource<assets::theme::Theme>();
  const auto* fonts = cx.get_resource<assets::font::FontAssets>();
  const engine::Handle<engine::Font> font = fonts ? fonts->orbitron : engine::Handle<engine::Font>{};

  engine::ui::Node node;
  node.position_type = engine::ui::PositionType::Absolute;
  node.right = engine::ui::px(0);
  node.bottom = engine::ui::px(10);
  node.width = engine::ui::percent(35);
  node.height = engine::ui::px(292);
  node.flex_direction = engine::ui::FlexDirection::Column;
  node.justify_content = engine::ui::JustifyContent::FlexEnd;

  auto commands = cx.commands();
  auto root = commands.spawn(node, engine::ui::BackgroundColor{engine::Color::srgb(0.0f, 0.0f, 0.0f, 0.5f)},
                             engine::ui::ZIndex{400}, engine::Name{"Messages"}, MessageBox{},
                             components::HudClickable{}, engine::RenderLayers::layer(ui::UI_LAYER),
                             engine::ui::Pickable{false, true}, engine::Visibility::Hidden);
  const auto style = ui::centred_style(font, 16.0f, theme.text_box_background_color);
  for (std::size_t i = 0; i < MESSAGE_BOX_LINES; ++i) {
    ui::spawn_child(commands, root.id(), ui::label(" ", style), engine::Visibility::Visible,
                    engine::ui::Pickable::ignore());
  }
}

void despawn_message_box(engine::SystemContext& cx) {
  auto commands = cx.commands();
  for (auto [entity] : cx.query<engine::Entity>(engine::With<MessageBox>{})) commands.despawn(entity);
}

void update_messages_visibility(engine::SystemContext& cx) {
  auto boxes = cx.query<engine::Entity>(engine::With<MessageBox>{});
  auto root = boxes.single();
  if (!root) return;
  const engine::Entity box = std::get<0>(*root);

  auto& world = cx.world();
  const auto* state = world.get_resource<engine::State<GameState>>();
  const auto* hud = world.get_resource<resources::VisibleHudElements>();
  const auto* buffer = world.get_resource<resources::MessageBuffer>();
  const auto* theme = world.get_resource<assets::theme::Theme>();
  if (!buffer || !theme) return;
  const bool shown = state && state->current == GameState::Game && hud && hud->messages;
  world.set_if_neq(box, shown ? engine::Visibility::Visible : engine::Visibility::Hidden);

  const double now = cx.resource<engine::Time<engine::Real>>().elapsed_secs_f64();
  const std::vector<engine::Entity> lines = world.children_of(box);
  const std::size_t n = lines.size();
  for (std::size_t p = 0; p < n; ++p) {
    const std::size_t i = n - 1 - p;
    std::string text = " ";
    engine::Color color = theme->neutral_color.with_alpha(0.0f).to_color();
    if (i < buffer->messages.size()) {
      const resources::Message& m = buffer->messages[i];
      const float alpha = text_formats::message_alpha(shown, now - m.received_secs);
      text = m.text;
      color = assets::theme::faction_color(*theme, static_cast<std::uint8_t>(m.faction)).with_alpha(alpha).to_color();
    }
    world.set_if_neq(lines[p], engine::ui::Text{std::move(text)});
    world.set_if_neq(lines[p], engine::ui::TextColor{color});
  }
}

void MessagesPlugin::build(engine::App& app) {
  app.on_enter(GameState::ConnectGameServer, clear_messages, "clear_messages");
  app.on_enter(GameState::FactionSelection, spawn_message_box, "spawn_message_box");
  app.on_enter(GameState::ShowLobbies, despawn_message_box, "despawn_message_box");
  app.on_enter(GameState::InLobby, despawn_message_box, "despawn_message_box");
  app.add_system(engine::Phase::Update, update_messages_visibility, "update_messages_visibility")
      .run_if(engine::any_with_component<MessageBox>());
}

}  // namespace client::ecs::messages
