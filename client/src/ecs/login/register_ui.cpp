#include "ecs/login/register_ui.hpp"

#include <engine/core/log.hpp>
#include <engine/core/query.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ecs/login/edit_rules.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "ui/back.hpp"
#include "ui/form.hpp"
#include "ui/screen.hpp"
#include "ui/settings_button.hpp"

namespace client::ecs::login::register_ui {

using game_state::GameState;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), RegisterUi{});
    auto back = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    ui::back::with_back_action(back, static_cast<std::uint8_t>(GameState::PreAuthentication));
    ui::settings_button::spawn_settings_button(commands, root.id(), fonts, theme,
                                               static_cast<std::uint8_t>(GameState::RegisterCredentials));

    ui::form::spawn_label(commands, root.id(), "Username", style);
    auto name = ui::form::spawn_edit_field(commands, root.id(), fonts, theme, ui::FocusOrder{1});
    name.field.observe<ui::KeyEvent>(edit_username);
    name.text.insert(UserNameEdit{});

    ui::form::spawn_label(commands, root.id(), "Password", style);
    auto password = ui::form::spawn_edit_field(commands, root.id(), fonts, theme, ui::FocusOrder{2});
    password.field.observe<ui::KeyEvent>(edit_password);
    password.text.insert(Secret{}, PasswordEdit{});

    ui::form::spawn_label(commands, root.id(), "Password (again)", style);
    auto repeat = ui::form::spawn_edit_field(commands, root.id(), fonts, theme, ui::FocusOrder{3});
    repeat.field.observe<ui::KeyEvent>(edit_password_repeat);
    repeat.text.insert(Secret{}, PasswordRepeat{});

    ui::form::spawn_text_button(commands, root.id(), theme, "Register", style)
        .insert(RegisterButton{}, ui::FocusOrder{4}, ui::ActivateOnEnter{})
        .observe<engine::ui::PointerClick>(register_clicked)
        .observe<ui::KeyEvent>(register_applied);
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<RegisterUi>(cx);
}

void edit_username(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    edit_rules::edit_username<UserNameEdit>(event, cx);
}

void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    edit_rules::edit_password<PasswordEdit, Secret>(event, cx);
}

void edit_password_repeat(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    edit_rules::edit_password<PasswordRepeat, Secret>(event, cx);
}

namespace {

void submit(engine::SystemContext& cx) {
    auto name = cx.query<const engine::ui::Text>(engine::With<UserNameEdit>{}).single();
    auto password = cx.query<const Secret>(engine::With<PasswordEdit>{}).single();
    auto repeat = cx.query<const Secret>(engine::With<PasswordRepeat>{}).single();
    if (!name || !password || !repeat) return;
    const std::string& first = std::get<0>(*password).value;
    if (first != std::get<0>(*repeat).value) {
        engine::log::warn("Passwords do not match");
        return;
    }
    auto credentials = cx.world().resource_mut<resources::LoginCredentials>();
    credentials->username = std::get<0>(*name).text;
    credentials->password = first;
    ui::screen::click_and_go(cx, GameState::Register);
}

}  // namespace

void register_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    submit(cx);
}

void register_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) submit(cx);
}

}  // namespace client::ecs::login::register_ui
