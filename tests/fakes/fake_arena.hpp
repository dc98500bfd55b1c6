#pragma once
// A small deterministic arena behind the fake game server: the players' own ships follow their commands
// under the shared fixed-tick rules (movement, orbit, docking, lifetime), torpedoes and phasers fly and
// expire, a few rival ships wander, fire back and can be hit, and starbases take ships of their own team
// into their docking slots. Driven one server tick at a time from a seed; not thread-safe (the fake game
// server calls it under its own lock).

#include <chrono>
#include <cstdint>
#include <engine/core/app.hpp>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "model/moving.hpp"
#include "packets/client_packets.hpp"
#include "packets/server_packets.hpp"

namespace fakes {

/// A starbase that holds its place: own ships of its faction dock to it with Orbit.
struct ArenaStarbase {
    packets::server_packets::Faction faction = packets::server_packets::Faction::Team1;
    model::moving::Position position;
    float direction = 0.0f;  // heading at the start, degrees
    float turn = 0.0f;       // degrees per second, clockwise
};

struct ArenaOptions {
    std::uint64_t seed = 1;
    std::uint8_t tick_rate = 20;
    int rivals = 3;
    bool rivals_fire = true;  // rivals shoot torpedoes at own ships in range
};

/// One starbase per team on a ring around the centre, each turning slowly.
std::vector<ArenaStarbase> team_starbases();

class FakeArena {
public:
    explicit FakeArena(const ArenaOptions& options, const std::vector<ArenaStarbase>& starbases = {});
    ~FakeArena();
    FakeArena(const FakeArena&) = delete;
    FakeArena& operator=(const FakeArena&) = delete;

    /// Places the planets (orbit targets); replaces earlier ones.
    void set_planets(const std::vector<packets::server_packets::Planet>& planets);
    /// Gives the player a ship of `type` (a fresh one after a destruction).
    void launch(std::uint32_t user_id, std::uint32_t ship_id, packets::server_packets::ShipType type,
                packets::server_packets::Faction faction);
    /// Applies one client command to the player's ship; commands without a ship are ignored. Orbit docks at
    /// the nearest starbase of the ship's faction within reach that has a free slot (the ship is placed on its
    /// slot with the next step), else circles the nearest planet within reach; a course or speed undocks.
    void apply(std::uint32_t user_id, const packets::client_packets::ClientPackets& command);
    /// Destroys the player's ship at once (as a fatal hit would).
    void destroy(std::uint32_t user_id);
    /// Forgets the player's ship.
    void remove(std::uint32_t user_id);
    /// One server tick: commands take effect, everything moves, hits are scored, lifetimes run.
    void step();

    /// The player's ship as the server reports it; none once a destroyed ship has been reported long enough.
    std::optional<packets::server_packets::OwnShip> own_ship(std::uint32_t user_id) const;
    /// Whether the player has a ship that can still be refitted (none, or destroyed).
    bool can_launch(std::uint32_t user_id) const;
    /// The users of the rivals and of the starbases.
    std::vector<packets::server_packets::Player> rival_players() const;
    /// The rivals and the starbases.
    std::vector<packets::server_packets::OtherShip> ships() const;
    std::vector<packets::server_packets::Torpedo> torpedoes() const;
    std::vector<packets::server_packets::Phaser> phasers() const;

private:
    struct Ship;
    struct Shot;
    std::chrono::microseconds tick() const { return std::chrono::microseconds(1'000'000 / options_.tick_rate); }
    Ship* own(std::uint32_t user_id);
    void spawn_rival(int index);
    void fire_torpedo(Ship& from, float direction);
    void hit(Ship& target, int damage, std::uint32_t by_ship);
    bool dock(Ship& ship);
    void undock(Ship& ship);

    ArenaOptions options_;
    engine::App app_;
    std::mt19937_64 random_;
    std::map<std::uint32_t, std::unique_ptr<Ship>> own_;  // by user id
    std::vector<std::unique_ptr<Ship>> rivals_;
    std::vector<std::unique_ptr<Ship>> starbases_;
    std::vector<std::unique_ptr<Shot>> torpedoes_;
    std::vector<packets::server_packets::Phaser> phasers_;
    std::vector<std::pair<engine::Entity, model::moving::Position>> planets_;
    std::uint64_t tick_ = 0;
    std::uint32_t next_rival_ship_id_ = 700;
    std::uint32_t next_torpedo_id_ = 3000;
    std::uint32_t next_phaser_id_ = 4000;
};

}  // namespace fakes
