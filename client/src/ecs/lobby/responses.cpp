#include "ecs/lobby/responses.hpp"

#include <engine/core/log.hpp>
#include <engine/core/state.hpp>
#include <engine/net/http.hpp>

#include "ecs/lobby/json.hpp"
#include "ecs/lobby/mod.hpp"
#include "ecs/lobby/requests.hpp"
#include "game_state.hpp"

namespace client::ecs::lobby::responses {

using engine::net::HttpResponse;
using engine::net::HttpTransportError;
using game_state::GameState;
using resources::LobbyContext;
using resources::NotificationMessage;

namespace {

// What the handlers share: the calling system, and the request the answer belongs to.
struct Handlers {
    engine::SystemContext& cx;

    void notify(std::string text, bool is_error = true) { cx.write(NotificationMessage{std::move(text), is_error}); }
    void next_state(GameState s) { engine::set_next_state(cx.world(), s); }
    PendingRequest pending() { return cx.resource<PendingRequest>(); }
    void clear_pending() {
        cx.resource_mut<PendingRequest>().set_if_neq(PendingRequest::None);
        ids().tracked = 0;
    }
    void remove_timer() { cx.commands().remove_resource<LobbyRequestTimer>(); }
    LobbyRequestIds& ids() { return cx.resource_mut<LobbyRequestIds>().bypass_change_detection(); }
    const std::string& base() { return cx.resource<resources::ApplicationConfiguration>().lobby_base_url; }
};

std::string_view trim_trailing_slashes(std::string_view s) {
    while (s.ends_with('/')) s.remove_suffix(1);
    return s;
}

void discard(Handlers& h, const HttpResponse& r) {
    const PendingRequest pending = h.pending();
    if (trim_trailing_slashes(r.url) == h.base() + "/game-client/v1/lobbies") {
        engine::log::debug("Discarding late lobby list response while waiting for {}", name(pending));
    } else if (pending != PendingRequest::None) {
        engine::log::warn("Unexpected lobby response {} ({}) while waiting for {}", r.url, r.status, name(pending));
    } else {
        engine::log::debug("Discarding lobby response {} with nothing pending", r.url);
    }
}

void on_list(Handlers& h, const HttpResponse& r) {
    if (r.status != 200) return discard(h, r);
    auto parsed = json::read_lobby_list(r.text());
    if (auto* error = std::get_if<std::string>(&parsed)) {
        engine::log::warn("Failed to parse lobbies response: {}", *error);
        return;
    }
    auto& list = std::get<std::vector<resources::Lobby>>(parsed);
    if (h.cx.resource<resources::Lobbies>().lobbies == list) return;
    h.cx.resource_mut<resources::Lobbies>()->lobbies = std::move(list);
}

void on_create(Handlers& h, const HttpResponse& r) {
    // Only 201 means created; a 200 is not taken for it (the time-out ends the wait).
    if (r.status == 200) return discard(h, r);
    h.remove_timer();
    if (r.status == 201) {
        auto parsed = json::read_lobby(r.text());
        if (auto* error = std::get_if<std::string>(&parsed)) {
            engine::log::warn("Failed to parse created lobby: {}", *error);
            h.notify("Failed to enter created lobby");
            h.next_state(GameState::ShowLobbies);
        } else {
            auto& lobby = std::get<resources::Lobby>(parsed);
            h.notify("Lobby created", false);
            LobbyContext context;
            context.lobby_id = lobby.lobby_id;
            context.name = std::move(lobby.name);
            context.owner_id = lobby.owner_id;
            context.players = std::move(lobby.players);
            context.game_server = std::move(lobby.game_server);
            context.settings = lobby.settings;
            context.waiting_for_game_server = lobby.waiting_for_game_server;
            *h.cx.resource_mut<LobbyContext>() = std::move(context);
            h.ids().polls.clear();
            h.next_state(GameState::InLobby);
        }
    } else {
        engine::log::warn("Create lobby failed: {} {}", r.status, r.reason);
        h.notify("Failed to create lobby");
        h.next_state(GameState::ShowLobbies);
    }
    h.clear_pending();
}

void on_join(Handlers& h, const HttpResponse& r) {
    h.remove_timer();
    if (r.status == 200 || r.status == 202) {
        if (h.cx.resource<LobbyContext>().lobby_id) {
            h.notify("Joined lobby", false);
            h.next_state(GameState::InLobby);
        } else {
            engine::log::warn("Join succeeded but no lobby was selected");
            h.next_state(GameState::ShowLobbies);
        }
    } else if (r.status == 403) {
        engine::log::warn("Join rejected: {}", r.reason);
        h.notify("Failed to join lobby: wrong password or lobby full");
        h.next_state(GameState::ShowLobbies);
    } else {
        engine::log::warn("Join lobby failed: {} {}", r.status, r.reason);
        h.notify("Failed to join lobby");
        h.next_state(GameState::ShowLobbies);
    }
    h.clear_pending();
}

void on_leave(Handlers& h, const HttpResponse& r) {
    if (r.status == 200 || r.status == 204) {
        h.notify("Left lobby", false);
    } else {
        engine::log::warn("Leave lobby failed: {} {}", r.status, r.reason);
        h.notify("Failed to leave lobby");
    }
    h.remove_timer();
    h.next_state(GameState::ShowLobbies);
    h.clear_pending();
}

void on_start(Handlers& h, const HttpResponse& r) {
    h.next_state(GameState::InLobby);
    if (r.status == 200 || r.status == 202) {
    } else if (r.status == 403) {
        engine::log::warn("Not lobby owner");
        h.notify("Only the lobby owner can start the game");
    } else {
        engine::log::warn("Start lobby failed: {} {}", r.status, r.reason);
        h.notify("Failed to start lobby");
    }
    h.clear_pending();
}

void on_settings(Handlers& h, const HttpResponse& r) {
    h.remove_timer();  // the settings request's own bound
    if (r.status != 200 && r.status != 204) {
        engine::log::warn("Change of the settings failed: {} {}", r.status, r.reason);
        if (r.status == 409) {
            h.notify("The settings cannot be changed after the start");
        } else if (r.status == 403) {
            h.notify("Only the lobby owner can change the settings");
        } else {
            h.notify("Failed to change the settings");
        }
    }
    h.clear_pending();
}

std::string debug_form(const std::optional<Uuid>& id) {
    return id ? "Some(" + id->to_string() + ")" : std::string("None");
}

void on_poll(Handlers& h, const HttpResponse& r) {
    if (r.status == 200) {
        auto parsed = json::read_lobby_payload(r.text());
        if (auto* error = std::get_if<std::string>(&parsed)) {
            engine::log::warn("Failed to parse lobby response: {}", *error);
            return;
        }
        auto& payload = std::get<LobbyPayload>(parsed);
        const LobbyContext& current = h.cx.resource<LobbyContext>();
        if (!current.lobby_id || *current.lobby_id != payload.lobby_id) {
            engine::log::warn("poll returned lobby {} but we are in {}", payload.lobby_id.to_string(),
                              debug_form(current.lobby_id));
            return;
        }
        LobbyContext next;
        next.lobby_id = payload.lobby_id;
        next.name = std::move(payload.name);
        next.owner_id = payload.owner_id;
        next.players = std::move(payload.players);
        next.game_server = std::move(payload.game_server);
        next.settings = payload.settings;
        next.waiting_for_game_server = payload.waiting_for_game_server;
        const PendingRequest pending = h.pending();
        if (pending == PendingRequest::StartLobby) next.waiting_for_game_server = current.waiting_for_game_server;
        if (pending == PendingRequest::UpdateSettings) next.settings = current.settings;
        h.cx.resource_mut<LobbyContext>().set_if_neq(std::move(next));
    } else if (r.status == 404) {
        engine::log::warn("Lobby no longer exists");
        h.remove_timer();
        h.notify("Lobby was closed");
        h.next_state(GameState::ShowLobbies);
    } else {
        engine::log::warn("Failed to poll lobby: {} {}", r.status, r.reason);
    }
}

void handle(Handlers& h, const HttpResponse& r) {
    // 1. Answers from elsewhere are none of ours.
    if (!r.url.starts_with(h.base())) return;
    const PendingRequest pending = h.pending();
    LobbyRequestIds& ids = h.ids();
    // 2. The answer the client waits for.
    if (is_tracked(pending) && r.id != 0 && r.id == ids.tracked) {
        switch (pending) {
            case PendingRequest::CreateLobby:
                return on_create(h, r);
            case PendingRequest::JoinLobby:
                return on_join(h, r);
            case PendingRequest::LeaveLobby:
                return on_leave(h, r);
            case PendingRequest::StartLobby:
                return on_start(h, r);
            case PendingRequest::UpdateSettings:
                return on_settings(h, r);
            default:
                break;
        }
    }
    // 3. A poll of the current lobby, also one that raced another request.
    if (ids.polls.take(r.id)) {
        if (is_tracked(pending)) engine::log::debug("Applying lobby poll that raced a {}", name(pending));
        return on_poll(h, r);
    }
    // 4. A list answer counts while the list is what the client waits for.
    if (ids.lists.take(r.id)) {
        h.cx.resource_mut<LobbyListErrorShown>().set_if_neq(LobbyListErrorShown{false});
        if (pending == PendingRequest::Lobbies) return on_list(h, r);
    }
    discard(h, r);
}

}  // namespace

void dispatch(engine::SystemContext& cx) {
    Handlers h{cx};
    for (const HttpResponse& r : cx.read<HttpResponse>()) handle(h, r);
}

void transport_error(engine::SystemContext& cx) {
    auto errors = cx.read<HttpTransportError>();
    // One per frame; the rest wait for the next frames.
    auto& backlog = cx.local<std::deque<HttpTransportError>>();
    for (const HttpTransportError& e : errors) backlog.push_back(e);
    if (backlog.empty()) return;
    const HttpTransportError error = std::move(backlog.front());
    backlog.pop_front();

    Handlers h{cx};
    LobbyRequestIds& ids = h.ids();
    const PendingRequest pending = h.pending();
    const GameState state = cx.resource<engine::State<GameState>>().current;
    engine::log::warn("Lobby request transport error: {}", error.text);
    const bool tracked = is_tracked(pending) && error.id != 0 && error.id == ids.tracked;
    const bool poll = ids.polls.take(error.id);
    const bool list = ids.lists.take(error.id);
    if (tracked || poll) {
        h.notify("Connection error");
        h.clear_pending();
        h.remove_timer();
        h.next_state(GameState::ShowLobbies);
    } else if (list && state == GameState::ShowLobbies) {
        // Stay on the list: the refresh timer paces the retries, and the player hears of it once.
        auto shown = cx.resource_mut<LobbyListErrorShown>();
        if (!shown.read().shown) {
            shown->shown = true;
            h.notify("Connection error");
        }
    }
}

}  // namespace client::ecs::lobby::responses
