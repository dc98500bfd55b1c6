#include "notification.hpp"

#include <model/model.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client {

void notification_handler(engine::SystemContext& cx) {
    // Read even without a theme, so that notifications raised before it exists are dropped rather
    // than shown late once it appears.
    auto messages = cx.read<resources::NotificationMessage>();
    auto& world = cx.world();
    const auto* theme_resource = world.get_resource<assets::theme::Theme>();
    if (messages.empty() || theme_resource == nullptr) return;
    const auto& theme = *theme_resource;
    const auto* fonts = world.get_resource<assets::font::FontAssets>();
    for (const resources::NotificationMessage& message : messages) {
        const auto& color = message.is_error ? theme.error_color : theme.text_color;
        auto root = ui::spawn_bundle(cx.commands(), ui::dialog(theme), model::RemainingLifetime{NOTIFICATION_LIFETIME});
        ui::spawn_child(
            cx.commands(), root.id(),
            ui::label(message.text,
                      ui::centred_style(fonts ? fonts->orbitron : engine::Handle<engine::Font>{}, 18.0f, color)));
    }
}

}  // namespace client
