#pragma once
// The mirrored world: each frame's cached server messages become entities keyed by their network id. Each
// reconciler spawns an entity for a new id, updates a known one and refreshes its lifetime, so that what the
// server stops reporting expires by the lifetime rule.

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <model/duration.hpp>
#include <model/moving.hpp>

namespace client::ecs::game::server_state {

// How long a user or ship lives without a new message.
inline constexpr model::Duration USER_LIFETIME = model::Duration::from_secs(10);
inline constexpr model::Duration SHIP_LIFETIME = model::Duration::from_secs(5);
// New torpedoes, phasers and beams reported with less lifetime than this are not created.
inline constexpr std::uint64_t SHORTEST_NEW_LIFETIME_MS = 200;

// The position to store for local position `local`, server position `server` and speed `speed`: eased toward
// the server's when near, otherwise the server's.
model::moving::Position sync_server_position(model::moving::Position local, model::moving::Position server,
                                             float speed);

// The pre-update reconcilers, one per cache.
void handle_server_state_users(engine::SystemContext& cx);
void handle_server_state_ships(engine::SystemContext& cx);
void handle_server_state_torpedos(engine::SystemContext& cx);
void handle_server_state_phaser(engine::SystemContext& cx);
void handle_server_state_planets(engine::SystemContext& cx);
void handle_server_state_spatial_force(engine::SystemContext& cx);

class ServerStatePlugin : public engine::Plugin {
public:
    void build(engine::App& app) override;
};

}  // namespace client::ecs::game::server_state
