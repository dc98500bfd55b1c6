#include "ecs/lobby/requests.hpp"

#include <algorithm>
#include <engine/core/log.hpp>

#include "ecs/lobby/json.hpp"

namespace client::ecs::lobby {

using engine::net::HttpMethod;
using engine::net::HttpRequest;
using engine::net::HttpRequestId;

std::string_view name(PendingRequest pending) {
    switch (pending) {
        case PendingRequest::None:
            return "None";
        case PendingRequest::Lobbies:
            return "Lobbies";
        case PendingRequest::CreateLobby:
            return "CreateLobby";
        case PendingRequest::JoinLobby:
            return "JoinLobby";
        case PendingRequest::LeaveLobby:
            return "LeaveLobby";
        case PendingRequest::StartLobby:
            return "StartLobby";
        case PendingRequest::UpdateSettings:
            return "UpdateSettings";
        case PendingRequest::PollLobby:
            return "PollLobby";
    }
    return "None";
}

bool is_tracked(PendingRequest pending) {
    switch (pending) {
        case PendingRequest::CreateLobby:
        case PendingRequest::JoinLobby:
        case PendingRequest::LeaveLobby:
        case PendingRequest::StartLobby:
        case PendingRequest::UpdateSettings:
            return true;
        default:
            return false;
    }
}

void RequestIdSet::add(HttpRequestId id) {
    if (ids_.size() == CAPACITY) ids_.pop_front();
    ids_.push_back(id);
}

bool RequestIdSet::contains(HttpRequestId id) const {
    return id != 0 && std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool RequestIdSet::take(HttpRequestId id) {
    auto it = std::find(ids_.begin(), ids_.end(), id);
    if (id == 0 || it == ids_.end()) return false;
    ids_.erase(it);
    return true;
}

namespace {

// What one operation sends and records.
struct Operation {
    HttpMethod method;
    std::string path;  // after the base address
    std::optional<std::string> body;
    std::optional<PendingRequest> pending;  // none: unchanged
    bool timer;
    const char* failure;  // "Failed to create ... request: {}"
};

constexpr std::string_view LOBBIES_PATH = "/game-client/v1/lobbies";

std::string lobby_path(const Uuid& lobby_id) {
    return std::string(LOBBIES_PATH) + "/" + lobby_id.to_string();
}

// Builds, records and sends; the id of the request sent, or 0 when it could not be built.
HttpRequestId send(engine::SystemContext& cx, const Operation& op) {
    const std::string& base = cx.resource<resources::ApplicationConfiguration>().lobby_base_url;
    const auto* token = cx.get_resource<resources::LobbyToken>();
    engine::net::HttpRequestBuilder builder(op.method, base + op.path);
    builder.header("Authorization", "Bearer " + (token ? token->token : std::string()));
    if (op.body) builder.header("Content-Type", "application/json").body(*op.body);
    auto built = builder.build();
    if (auto* error = std::get_if<engine::net::HttpBuildError>(&built)) {
        // The builder's texts never quote a header value, so the token stays out of the log.
        engine::log::warn(fmt::runtime(op.failure), error->text);
        if (op.timer) cx.commands().insert_resource(UnsentLobbyRequest{});
        return 0;
    }
    HttpRequest request = std::get<HttpRequest>(std::move(built));
    const HttpRequestId id = request.id;
    if (op.timer) {
        cx.commands().insert_resource(LobbyRequestTimer{});
        cx.commands().remove_resource<UnsentLobbyRequest>();
    }
    if (op.pending) cx.resource_mut<PendingRequest>().set_if_neq(*op.pending);
    cx.write(std::move(request));
    return id;
}

LobbyRequestIds& ids(engine::SystemContext& cx) {
    return cx.resource_mut<LobbyRequestIds>().bypass_change_detection();
}

// A create, join, leave, start or settings request: its answer is the one the client waits for.
void send_tracked(engine::SystemContext& cx, const Operation& op) {
    if (const HttpRequestId id = send(cx, op)) ids(cx).tracked = id;
}

}  // namespace

void lobby_list_request(engine::SystemContext& cx) {
    const HttpRequestId id = send(cx, {HttpMethod::Get, std::string(LOBBIES_PATH), std::nullopt,
                                       PendingRequest::Lobbies, false, "Failed to create lobby list request: {}"});
    if (id != 0) ids(cx).lists.add(id);
}

void create_lobby_request(engine::SystemContext& cx, const std::string& name,
                          const std::optional<std::string>& password) {
    send_tracked(cx, {HttpMethod::Post, std::string(LOBBIES_PATH), json::create_body(name, password),
                      PendingRequest::CreateLobby, true, "Failed to create lobby request: {}"});
}

void lobby_poll_request(engine::SystemContext& cx, const Uuid& lobby_id) {
    const HttpRequestId id = send(cx, {HttpMethod::Get, lobby_path(lobby_id), std::nullopt, PendingRequest::PollLobby,
                                       false, "Failed to create lobby poll request: {}"});
    if (id != 0) ids(cx).polls.add(id);
}

void join_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id, const std::optional<std::string>& password) {
    cx.resource_mut<resources::LobbyContext>()->lobby_id = lobby_id;
    send_tracked(cx, {HttpMethod::Post, lobby_path(lobby_id) + "/players", json::join_body(password),
                      PendingRequest::JoinLobby, true, "Failed to create join request: {}"});
}

void leave_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id, const Uuid& user_id) {
    send_tracked(cx, {HttpMethod::Delete, lobby_path(lobby_id) + "/players/" + user_id.to_string(), std::nullopt,
                      PendingRequest::LeaveLobby, true, "Failed to create leave request: {}"});
}

void leave_lobby_request_untracked(engine::SystemContext& cx, const Uuid& lobby_id, const Uuid& user_id) {
    send(cx, {HttpMethod::Delete, lobby_path(lobby_id) + "/players/" + user_id.to_string(), std::nullopt, std::nullopt,
              false, "Failed to create leave request: {}"});
}

void start_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id) {
    send_tracked(cx, {HttpMethod::Post, lobby_path(lobby_id) + "/start", std::nullopt, PendingRequest::StartLobby, true,
                      "Failed to create start request: {}"});
}

void lobby_settings_request(engine::SystemContext& cx, const Uuid& lobby_id, const resources::LobbySettings& settings) {
    // Bounded by the request timer as well: without an answer polling would stay paused for good.
    const HttpRequestId id =
        send(cx, {HttpMethod::Put, lobby_path(lobby_id) + "/settings", json::settings_body(settings),
                  PendingRequest::UpdateSettings, false, "Failed to create settings request: {}"});
    if (id != 0) {
        ids(cx).tracked = id;
        cx.commands().insert_resource(LobbyRequestTimer{});
    }
}

}  // namespace client::ecs::lobby
