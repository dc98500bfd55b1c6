#include "ecs/lobby/create_ui.hpp"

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

namespace client::ecs::lobby::create_ui {

using game_state::GameState;
namespace text_edit = ui::text_edit;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), CreateLobbyUi{});
    auto back = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    ui::back::with_back_action(back, static_cast<std::uint8_t>(GameState::ShowLobbies));
    ui::form::spawn_label(commands, root.id(), "Create Lobby", style);
    ui::form::spawn_label(commands, root.id(), "Lobby Name", style);
    auto name = ui::form::spawn_edit_field(commands, root.id(), fonts, theme, ui::FocusOrder{1});
    name.field.observe<ui::KeyEvent>(edit_lobby_name);
    name.text.insert(LobbyNameEdit{});
    ui::form::spawn_text_button(commands, root.id(), theme, "Create", style)
        .insert(ui::FocusOrder{2})
        .observe<engine::ui::PointerClick>(create_clicked)
        .observe<ui::KeyEvent>(create_applied);
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<CreateLobbyUi>(cx);
}

void edit_lobby_name(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    auto field = cx.query<engine::Mut<engine::ui::Text>>(engine::With<LobbyNameEdit>{}).single();
    if (!field) return;
    auto& [text] = *field;
    std::string name = text.read().text;
    const auto edit = text_edit::classify(event.event(), text_edit::char_count(name), MAX_LOBBY_NAME_CHARS,
                                          text_edit::is_lobby_name_char);
    switch (edit.kind) {
        case text_edit::Edit::Kind::Ignore:
            return;
        case text_edit::Edit::Kind::Backspace:
            if (!text_edit::pop_char(name)) return;
            break;
        case text_edit::Edit::Kind::Append:
            text_edit::push_char(name, edit.c);
            break;
    }
    cx.world().resource_mut<resources::LobbyContext>()->name = name;
    text->text = std::move(name);
}

namespace {

void submit(engine::SystemContext& cx) {
    auto field = cx.query<const engine::ui::Text>(engine::With<LobbyNameEdit>{}).single();
    if (!field) return;
    const std::string name = std::get<0>(*field).text;
    if (text_edit::is_blank(name)) return;
    ui::screen::play_click(cx);
    cx.world().resource_mut<resources::LobbyContext>()->name = name;
    create_lobby_request(cx, name, std::nullopt);
    engine::set_next_state(cx.world(), GameState::AwaitCreateLobby);
}

}  // namespace

void create_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    submit(cx);
}

void create_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) submit(cx);
}

}  // namespace client::ecs::lobby::create_ui
