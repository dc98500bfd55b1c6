#include "ecs/login/preauth_ui.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>

#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "game_state.hpp"
#include "ui/back.hpp"
#include "ui/form.hpp"
#include "ui/screen.hpp"
#include "ui/settings_button.hpp"

namespace client::ecs::login::preauth_ui {

using game_state::GameState;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), PreLoginUi{});
    auto exit = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Exit");
    ui::back::with_back_action(exit, ui::back::BACK_EXIT);
    ui::settings_button::spawn_settings_button(commands, root.id(), fonts, theme,
                                               static_cast<std::uint8_t>(GameState::PreAuthentication));
    ui::form::spawn_text_button(commands, root.id(), theme, "Sign in", style)
        .insert(ui::FocusOrder{1})
        .observe<engine::ui::PointerClick>(signin_clicked)
        .observe<ui::KeyEvent>(signin_applied);
    ui::form::spawn_text_button(commands, root.id(), theme, "Register", style)
        .insert(ui::FocusOrder{2})
        .observe<engine::ui::PointerClick>(register_clicked)
        .observe<ui::KeyEvent>(register_applied);
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<PreLoginUi>(cx);
}

void signin_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    ui::screen::click_and_go(cx, GameState::SignInCredentials);
}

void signin_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    // The key itself is not logged: it may be typed input.
    engine::log::info("trigger: KeyEvent {{ entity: {} }}", event->entity);
    if (event->key != engine::KeyCode::Enter) return;
    ui::screen::click_and_go(cx, GameState::SignInCredentials);
}

void register_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    ui::screen::click_and_go(cx, GameState::RegisterCredentials);
}

void register_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key != engine::KeyCode::Enter) return;
    ui::screen::click_and_go(cx, GameState::RegisterCredentials);
}

}  // namespace client::ecs::login::preauth_ui
