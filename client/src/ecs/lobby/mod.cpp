#include "ecs/lobby/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>

#include "ecs/lobby/create_ui.hpp"
#include "ecs/lobby/in_lobby_ui.hpp"
#include "ecs/lobby/join_password_ui.hpp"
#include "ecs/lobby/lobbies_ui.hpp"
#include "ecs/lobby/requests.hpp"
#include "ecs/lobby/responses.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "ui/scroll.hpp"

namespace client::ecs::lobby {

using game_state::GameState;
using resources::LobbyContext;
using resources::NotificationMessage;

namespace {

template <class R>
void init_if_absent(engine::App& app, R value = R{}) {
    if (!app.world().has_resource<R>()) app.insert_resource(std::move(value));
}

}  // namespace

void LobbyPlugin(engine::App& app) {
    init_if_absent<LobbyUpdateTimer>(app);
    init_if_absent<InLobbyPollTimer>(app);
    init_if_absent<resources::Lobbies>(app);
    init_if_absent<resources::SelectedLobby>(app);
    init_if_absent<LobbyContext>(app);
    init_if_absent<resources::OwnUserId>(app);
    init_if_absent<PendingRequest>(app, PendingRequest::None);
    init_if_absent<LobbyRequestIds>(app);
    init_if_absent<LobbyListErrorShown>(app);

    const auto in = game_state::run_in_game_state;
    using engine::Phase;
    app.add_system<request_lobbies>(Phase::Update).run_if(in(GameState::ShowLobbies));
    app.add_system<responses::dispatch>(Phase::Update).run_if(in_lobby_states());
    app.add_system<responses::transport_error>(Phase::Update).run_if(in_lobby_states());
    for (GameState waiting : {GameState::AwaitCreateLobby, GameState::AwaitJoinLobby, GameState::AwaitLeaveLobby,
                              GameState::AwaitStartLobby}) {
        app.add_system<await_lobby_request>(Phase::Update).run_if(in(waiting));
    }
    app.add_system<poll_current_lobby>(Phase::Update).run_if(in(GameState::InLobby));
    app.add_system<await_settings_request>(Phase::Update).run_if(in(GameState::InLobby));
    app.add_system<connect_when_game_server_ready>(Phase::Update).run_if(in(GameState::InLobby));

    app.on_enter<leave_started_lobby>(GameState::ShowLobbies);
    app.on_enter<reset_lobby_context>(GameState::ShowLobbies).after(leave_started_lobby);
    app.on_enter<refresh_lobbies>(GameState::ShowLobbies).after(leave_started_lobby);
    app.on_enter<enter_in_lobby>(GameState::InLobby);

    app.on_enter<lobbies_ui::spawn_ui>(GameState::ShowLobbies);
    app.on_enter<lobbies_ui::refresh_rows>(GameState::ShowLobbies).after(lobbies_ui::spawn_ui);
    app.on_exit<lobbies_ui::despawn_ui>(GameState::ShowLobbies);
    app.add_system<lobbies_ui::refresh_rows>(Phase::Update)
        .run_if(in(GameState::ShowLobbies) && engine::resource_changed<resources::Lobbies>());
    app.on_enter<create_ui::spawn_ui>(GameState::CreateLobby);
    app.on_exit<create_ui::despawn_ui>(GameState::CreateLobby);
    app.on_enter<join_password_ui::spawn_ui>(GameState::JoinLobbyPassword);
    app.on_exit<join_password_ui::despawn_ui>(GameState::JoinLobbyPassword);
    app.on_enter<in_lobby_ui::spawn_ui>(GameState::InLobby).after(enter_in_lobby);
    app.on_enter<in_lobby_ui::refresh_content>(GameState::InLobby).after(in_lobby_ui::spawn_ui);
    app.on_exit<in_lobby_ui::despawn_ui>(GameState::InLobby);
    app.add_system<in_lobby_ui::refresh_content>(Phase::Update).run_if(in(GameState::InLobby));
    app.add_system<in_lobby_ui::update_minutes_label>(Phase::Update).run_if(in(GameState::InLobby));
    app.add_system<ui::scroll::scroll_list<in_lobby_ui::PlayerList>>(Phase::Update).run_if(in(GameState::InLobby));
}

void refresh_lobbies(engine::SystemContext& cx) {
    cx.resource_mut<LobbyUpdateTimer>()->timer.reset();
    lobby_list_request(cx);
}

void request_lobbies(engine::SystemContext& cx) {
    auto timer = cx.resource_mut<LobbyUpdateTimer>();
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    const std::uint32_t periods = timer.read().timer.times_finished_this_tick();
    for (std::uint32_t i = 0; i < periods; ++i) lobby_list_request(cx);
}

void leave_started_lobby(engine::SystemContext& cx) {
    const auto* token = cx.get_resource<resources::LobbyToken>();
    const auto* user = cx.get_resource<resources::OwnUserId>();
    const LobbyContext& context = cx.resource<LobbyContext>();
    if (token == nullptr || user == nullptr || !context.lobby_id) return;
    if (cx.resource<PendingRequest>() != PendingRequest::None || !context.game_server) return;
    leave_lobby_request_untracked(cx, *context.lobby_id, user->id);
}

void reset_lobby_context(engine::SystemContext& cx) {
    cx.resource_mut<LobbyContext>().set_if_neq(LobbyContext{});
    // Polls of the lobby left are no longer answers the client waits for.
    cx.resource_mut<LobbyRequestIds>().bypass_change_detection().polls.clear();
}

void enter_in_lobby(engine::SystemContext& cx) {
    cx.resource_mut<InLobbyPollTimer>()->timer.reset();
    if (!cx.resource<LobbyContext>().lobby_id) {
        engine::log::warn("Entered lobby without a lobby id");
        cx.write(NotificationMessage{"Entered lobby without a lobby id", true});
    }
}

void poll_current_lobby(engine::SystemContext& cx) {
    const auto& lobby_id = cx.resource<LobbyContext>().lobby_id;
    if (!lobby_id) return;
    if (is_tracked(cx.resource<PendingRequest>())) return;  // the poll timer stands still meanwhile
    auto timer = cx.resource_mut<InLobbyPollTimer>();
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    const std::uint32_t periods = timer.read().timer.times_finished_this_tick();
    const Uuid id = *lobby_id;
    for (std::uint32_t i = 0; i < periods; ++i) lobby_poll_request(cx, id);
}

void connect_when_game_server_ready(engine::SystemContext& cx) {
    const auto& context = cx.resource<LobbyContext>();
    if (!context.game_server) return;
    const resources::GameServer server = *context.game_server;
    auto commands = cx.commands();
    commands.insert_resource(resources::SelectedLobby{server.host, server.game_token, server.port});
    commands.insert_resource(resources::ServerLocation{server.host, server.port});
    cx.resource_mut<LobbyContext>()->game_server.reset();
    cx.write(NotificationMessage{"Game server ready, connecting...", false});
    engine::set_next_state(cx.world(), GameState::ConnectGameServer);
}

namespace {

void end_wait(engine::SystemContext& cx) {
    cx.resource_mut<PendingRequest>().set_if_neq(PendingRequest::None);
    cx.resource_mut<LobbyRequestIds>().bypass_change_detection().tracked = 0;
    cx.commands().remove_resource<LobbyRequestTimer>();
}

}  // namespace

void await_lobby_request(engine::SystemContext& cx) {
    // A request that could not be built gets no answer: end its wait at once.
    if (cx.has_resource<UnsentLobbyRequest>()) {
        cx.commands().remove_resource<UnsentLobbyRequest>();
        cx.write(NotificationMessage{"Connection error", true});
        end_wait(cx);
        engine::set_next_state(cx.world(), GameState::ShowLobbies);
        return;
    }
    auto timer = cx.get_resource_mut<LobbyRequestTimer>();
    if (!timer) return;
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    if (!timer.read().timer.finished()) return;
    engine::log::warn("Lobby request timeout");
    cx.write(NotificationMessage{"Request timed out", true});
    end_wait(cx);
    engine::set_next_state(cx.world(), GameState::ShowLobbies);
}

void await_settings_request(engine::SystemContext& cx) {
    if (cx.resource<PendingRequest>() != PendingRequest::UpdateSettings) return;
    auto timer = cx.get_resource_mut<LobbyRequestTimer>();
    if (!timer) return;
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    if (!timer.read().timer.finished()) return;
    // Polling resumes; the lobby stays.
    engine::log::warn("Lobby request timeout");
    cx.write(NotificationMessage{"Request timed out", true});
    end_wait(cx);
}

}  // namespace client::ecs::lobby
