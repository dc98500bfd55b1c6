#include "notification.hpp"

#include <engine/core/commands.hpp>
#include <model/model.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client {

void notification_handler(engine::SystemContext& cx) {
  auto messages = cx.read<resources::NotificationMessage>();
  if (messages.empty()) return;
  const auto& theme = cx.resource<assets::theme::Theme>();
  const auto* fonts = cx.get_resource<assets::font::FontAssets>();
  const engine::Handle<engine::Font> font = fonts ? fonts->orbitron : engine::Handle<engine::Font>{};
  auto commands = cx.commands();
  for (const resources::NotificationMessage& message : messages) {
    const auto& color = message.is_error ? theme.error_color : theme.text_color;
    auto root = ui::spawn_bundle(commands, ui::dialog(theme), model::RemainingLifetime{NOTIFICATION_LIFETIME});
    ui::spawn_child(commands, root.id(), ui::label(message.text, ui::centred_style(font, 18.0f, color)));
  }
}

}  // namespace client
