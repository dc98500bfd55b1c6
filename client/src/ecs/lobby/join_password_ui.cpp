#include "ecs/lobby/join_password_ui.hpp"

#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/ui/text.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ecs/lobby/requests.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "ui/back.hpp"
#include "ui/form.hpp"
#include "ui/screen.hpp"
#include "ui/text_edit.hpp"

namespace client::ecs::lobby::join_password_ui {

using game_state::GameState;
namespace text_edit = ui::text_edit;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    world.insert_resource(JoinPassword{});
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), JoinPasswordUi{});
    auto back = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    ui::back::with_back_action(back, static_cast<std::uint8_t>(GameState::ShowLobbies));
    ui::form::spawn_label(commands, root.id(), "Enter Lobby Password", style);
    auto password = ui::form::spawn_edit_field(commands, root.id(), fonts, theme, ui::FocusOrder{1});
    password.field.observe<ui::KeyEvent>(edit_password);
    password.text.insert(PasswordText{});
    ui::form::spawn_text_button(commands, root.id(), theme, "Join", style)
        .insert(ui::FocusOrder{2})
        .observe<engine::ui::PointerClick>(join_clicked)
        .observe<ui::KeyEvent>(join_applied);
}

void despawn_ui(engine::SystemContext& cx) {
    // The password is not kept once the form is gone.
    cx.commands().insert_resource(JoinPassword{});
    ui::screen::despawn_screen<JoinPasswordUi>(cx);
}

void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    auto field = cx.query<engine::Mut<engine::ui::Text>>(engine::With<PasswordText>{}).single();
    if (!field) return;
    auto& [text] = *field;
    auto password = cx.world().resource_mut<JoinPassword>();
    const auto edit = text_edit::classify(event.event(), text_edit::char_count(password.read().value),
                                          MAX_JOIN_PASSWORD_CHARS, nullptr);
    if (edit.kind == text_edit::Edit::Kind::Backspace) {
        text_edit::pop_char(password->value);
        std::string shown = text.read().text;
        if (text_edit::pop_char(shown)) text->text = std::move(shown);
    } else if (edit.kind == text_edit::Edit::Kind::Append) {
        text_edit::push_char(password->value, edit.c);
        text->text += "*";
    }
}

namespace {

void submit(engine::SystemContext& cx) {
    auto& world = cx.world();
    ui::screen::play_click(cx);
    const auto lobby_id = world.resource<resources::LobbyContext>().lobby_id;
    if (!lobby_id) {
        engine::set_next_state(world, GameState::ShowLobbies);
        return;
    }
    std::optional<std::string> password;
    if (const auto* typed = world.get_resource<JoinPassword>(); typed != nullptr && !typed->value.empty()) {
        password = typed->value;
    }
    join_lobby_request(cx, *lobby_id, password);
    engine::set_next_state(world, GameState::AwaitJoinLobby);
}

}  // namespace

void join_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    submit(cx);
}

void join_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) submit(cx);
}

}  // namespace client::ecs::lobby::join_password_ui
