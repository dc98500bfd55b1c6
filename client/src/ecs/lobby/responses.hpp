#pragma once
// Turns the lobby service's answers into state: each answer is matched to the request that asked for it by
// the request's id, applied to `Lobbies` and `LobbyContext`, told to the player and moves the game state on.

#include <engine/core/system.hpp>
#include <optional>
#include <vector>

#include "resources.hpp"
#include "uuid.hpp"

namespace client::ecs::lobby::responses {

// The answer to a lobby poll.
struct LobbyPayload {
    Uuid lobby_id;
    std::string name;
    Uuid owner_id;
    std::vector<resources::LobbyPlayer> players;
    std::optional<resources::GameServer> game_server;
    bool waiting_for_game_server = false;
    resources::LobbySettings settings;
    bool operator==(const LobbyPayload&) const = default;
};

// Update phase in the lobby states: every unread answer, in arrival order.
void dispatch(engine::SystemContext& cx);
// Update phase in the lobby states: the oldest unread transport error.
void transport_error(engine::SystemContext& cx);

}  // namespace client::ecs::lobby::responses
