#pragma once
// The mirrored world: each frame's cached server messages become entities keyed by their network id. Each
// reconciler spawns an entity for a new id, updates a known one and refreshes its lifetime, so that what the
// server stops reporting expires by the lifetime rule.

#include <algorithm>
#include <engine/core/app.hpp>
#include <engine/core/commands.hpp>
#include <engine/core/entity.hpp>
#include <model/duration.hpp>
#include <model/moving.hpp>
#include <optional>
#include <utility>
#include <vector>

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

// Network id to entity for one kind of entity, rebuilt each frame in storage kept by the reconciler.
class IdIndex {
public:
    void clear() { entries_.clear(); }
    void add(std::uint32_t id, engine::Entity e) { entries_.emplace_back(id, e); }
    // Call after the last add, before find.
    void sort() {
        std::sort(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
    // The entity of `id` (the first one added when several share it).
    std::optional<engine::Entity> find(std::uint32_t id) const {
        auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const auto& entry, std::uint32_t key) { return entry.first < key; });
        if (it == entries_.end() || it->first != id) return std::nullopt;
        return it->second;
    }

    // How many keys of `cache` are not in the index.
    template <class Cache>
    std::size_t count_missing(const Cache& cache) const {
        std::size_t n = 0;
        for (const auto& entry : cache) n += find(entry.first) ? 0 : 1;
        return n;
    }

private:
    std::vector<std::pair<std::uint32_t, engine::Entity>> entries_;
};

// Writes each component over the entity's existing one (marked changed, as a replacing insert is) and queues an
// insert for those it lacks.
template <class... Cs>
void write_components(engine::World& world, engine::EntityCommands& entity, Cs&&... components) {
    const auto one = [&](auto&& c) {
        using C = std::decay_t<decltype(c)>;
        if (auto stored = world.get_mut<C>(entity.id())) {
            *stored = std::forward<decltype(c)>(c);
        } else {
            entity.insert(std::forward<decltype(c)>(c));
        }
    };
    (one(std::forward<Cs>(components)), ...);
}

// The pre-update reconcilers, one per cache.
void handle_server_state_users(engine::SystemContext& cx);
void handle_server_state_ships(engine::SystemContext& cx);
void handle_server_state_torpedos(engine::SystemContext& cx);
void handle_server_state_phaser(engine::SystemContext& cx);
void handle_server_state_planets(engine::SystemContext& cx);
void handle_server_state_spatial_force(engine::SystemContext& cx);

// The six reconcilers, in the pre-update phase of every frame and state.
void ServerStatePlugin(engine::App& app);

}  // namespace client::ecs::game::server_state
