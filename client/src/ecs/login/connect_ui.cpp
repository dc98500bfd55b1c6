#include "ecs/login/connect_ui.hpp"

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ui/form.hpp"
#include "ui/mod.hpp"
#include "ui/screen.hpp"

namespace client::ecs::login::connect_ui {

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto style = ui::form::screen_label_style(world.resource<assets::font::FontAssets>(),
                                                    world.resource<assets::theme::Theme>());
    auto commands = cx.commands();
    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), ConnectUi{});
    ui::form::spawn_label(commands, root.id(), "Connecting...", style);
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<ConnectUi>(cx, false);
}

}  // namespace client::ecs::login::connect_ui
