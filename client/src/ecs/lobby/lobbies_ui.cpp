#include "ecs/lobby/lobbies_ui.hpp"

#include <fmt/format.h>

#include <engine/core/query.hpp>
#include <engine/core/state.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ecs/lobby/requests.hpp"
#include "game_state.hpp"
#include "ui/back.hpp"
#include "ui/form.hpp"
#include "ui/screen.hpp"
#include "ui/settings_button.hpp"

namespace client::ecs::lobby::lobbies_ui {

using game_state::GameState;

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    auto commands = cx.commands();

    auto root = ui::spawn_bundle(commands, ui::ui_layout(engine::ui::FlexDirection::Column), LobbiesUi{});
    auto exit = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Exit");
    ui::back::with_back_action(exit, ui::back::BACK_EXIT);
    ui::settings_button::spawn_settings_button(commands, root.id(), fonts, theme,
                                               static_cast<std::uint8_t>(GameState::ShowLobbies));
    ui::form::spawn_label(commands, root.id(), "Lobbies", style);
    ui::form::spawn_text_button(commands, root.id(), theme, "New Lobby", style)
        .insert(ui::FocusOrder{1})
        .observe<engine::ui::PointerClick>(create_lobby_clicked)
        .observe<ui::KeyEvent>(create_lobby_applied);
    engine::ui::Node list;
    list.flex_direction = engine::ui::FlexDirection::Column;
    commands.spawn(list, LobbyList{}, engine::Name{"Lobby list"}, engine::RenderLayers::layer(ui::UI_LAYER))
        .set_parent(root.id());
    // refresh_rows runs next in the same state entry and looks the list up.
    world.flush_commands();
}

std::string row_text(const resources::Lobby& lobby, const Uuid& own_user_id) {
    return fmt::format("{} ({} players, {}{}{})", lobby.name, lobby.players.size(),
                       lobby.has_password ? "locked" : "open", lobby.is_active ? ", active" : "",
                       lobby.owner_id == own_user_id ? ", yours" : "");
}

void refresh_rows(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto lists = cx.query<engine::Entity>(engine::With<LobbyList>{}).entities();
    if (lists.size() != 1) return;
    const engine::Entity list = lists.front();
    auto commands = cx.commands();
    for (engine::Entity row : world.children_of(list)) commands.despawn(row);

    const auto& theme = world.resource<assets::theme::Theme>();
    const auto style = ui::form::screen_label_style(world.resource<assets::font::FontAssets>(), theme);
    const Uuid own = world.get_resource<resources::OwnUserId>() ? world.resource<resources::OwnUserId>().id : Uuid{};
    for (const auto& lobby : world.resource<resources::Lobbies>().lobbies) {
        ui::form::spawn_text_button(commands, list, theme, row_text(lobby, own), style)
            .insert(LobbyRow{lobby.lobby_id})
            .observe<engine::ui::PointerClick>(lobby_clicked);
    }
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<LobbiesUi>(cx);
}

void create_lobby_clicked(engine::On<engine::ui::PointerClick>&, engine::SystemContext& cx) {
    engine::set_next_state(cx.world(), GameState::CreateLobby);
}

void create_lobby_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) engine::set_next_state(cx.world(), GameState::CreateLobby);
}

void lobby_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* row = world.get<LobbyRow>(event.entity());
    if (row == nullptr) return;
    const Uuid id = row->lobby_id;
    ui::screen::play_click(cx);
    const auto& lobbies = world.resource<resources::Lobbies>().lobbies;
    const auto it = std::find_if(lobbies.begin(), lobbies.end(), [&](const auto& l) { return l.lobby_id == id; });
    if (it == lobbies.end()) return;
    const bool locked = it->has_password;
    {
        auto context = world.resource_mut<resources::LobbyContext>();
        context->lobby_id = id;
        context->name = it->name;
    }
    if (locked) {
        engine::set_next_state(world, GameState::JoinLobbyPassword);
        return;
    }
    join_lobby_request(cx, id, std::nullopt);
    engine::set_next_state(world, GameState::AwaitJoinLobby);
}

}  // namespace client::ecs::lobby::lobbies_ui
