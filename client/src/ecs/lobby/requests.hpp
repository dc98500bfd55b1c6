#pragma once
// Every request the client sends to the lobby service. Each records what the client now waits for in
// `PendingRequest` and the request's id in `LobbyRequestIds`; create, join, leave, start and settings
// also start `LobbyRequestTimer`.

#include <cstdint>
#include <deque>
#include <engine/core/system.hpp>
#include <engine/core/timer.hpp>
#include <engine/net/http.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "resources.hpp"
#include "uuid.hpp"

namespace client::ecs::lobby {

// What the client waits for from the lobby service.
enum class PendingRequest : std::uint8_t {
    None = 0,
    Lobbies = 1,
    CreateLobby = 2,
    JoinLobby = 3,
    LeaveLobby = 4,
    StartLobby = 5,
    UpdateSettings = 6,
    PollLobby = 7,
};

// "None", "Lobbies", ... as in the enumeration.
std::string_view name(PendingRequest pending);

// True for the requests answered once and bounded by `LobbyRequestTimer`: create, join, leave, start, settings.
bool is_tracked(PendingRequest pending);

// How long a create, join, leave, start or settings request may wait for its answer.
inline constexpr float LOBBY_REQUEST_TIMEOUT_SECS = 30.0f;

// The time-out of the outstanding create, join, leave, start or settings request.
struct LobbyRequestTimer {
    engine::Timer timer = engine::Timer::from_seconds(LOBBY_REQUEST_TIMEOUT_SECS, engine::TimerMode::Once);
};

// Ids of requests whose answers are still expected, oldest first, at most `CAPACITY`.
class RequestIdSet {
public:
    static constexpr std::size_t CAPACITY = 64;
    void add(engine::net::HttpRequestId id);
    bool contains(engine::net::HttpRequestId id) const;
    // Removes the id; false when it was not there.
    bool take(engine::net::HttpRequestId id);
    void clear() { ids_.clear(); }
    bool empty() const { return ids_.empty(); }

private:
    std::deque<engine::net::HttpRequestId> ids_;
};

// Which answers the client still expects: the one create, join, leave, start or settings request (0: none),
// the lobby-list requests, and the polls of the current lobby (forgotten when the lobby is left).
struct LobbyRequestIds {
    engine::net::HttpRequestId tracked = 0;
    RequestIdSet lists;
    RequestIdSet polls;
};

// Set when a create, join, leave or start request could not be built, so that its waiting state ends at once
// instead of waiting for an answer that cannot come.
struct UnsentLobbyRequest {};

// The request functions take the calling system's context; they never wait.
void lobby_list_request(engine::SystemContext& cx);
void create_lobby_request(engine::SystemContext& cx, const std::string& name,
                          const std::optional<std::string>& password);
void lobby_poll_request(engine::SystemContext& cx, const Uuid& lobby_id);
void join_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id, const std::optional<std::string>& password);
void leave_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id, const Uuid& user_id);
void leave_lobby_request_untracked(engine::SystemContext& cx, const Uuid& lobby_id, const Uuid& user_id);
void start_lobby_request(engine::SystemContext& cx, const Uuid& lobby_id);
void lobby_settings_request(engine::SystemContext& cx, const Uuid& lobby_id, const resources::LobbySettings& settings);

}  // namespace client::ecs::lobby
