#include "fake_arena.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <engine/core/time.hpp>

#include "model/model.hpp"
#include "model/moving.hpp"
#include "model/ship.hpp"
#include "model/shipstatus.hpp"
#include "model/universe.hpp"
#include "shared/lifetime.hpp"
#include "shared/movement.hpp"

namespace fakes {

namespace sp = packets::server_packets;
namespace cp = packets::client_packets;
using model::moving::Direction;
using model::moving::Position;
using model::moving::Velocity;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::DockPosition;
using Status = model::shipstatus::ShipStatusSet;

namespace {

constexpr float kDegrees = 57.29578f;
constexpr float kTurnPerTick = 20.0f;         // degrees a ship turns toward its requested heading per tick
constexpr float kAccelerationPerTick = 1.0f;  // speed units gained or lost per tick
constexpr float kOrbitReach = 3000.0f;        // Orbit takes the nearest planet this close
constexpr float kDockReach = 1200.0f;         // Orbit docks at a starbase of the own team this close
constexpr float kHitRadius = 450.0f;          // a torpedo this close to a ship hits it
constexpr float kPhaserRange = 6000.0f;
constexpr float kPhaserReach = 900.0f;  // a phaser aimed this close to a ship hits it
constexpr float kTorpedoSpeed = 14.0f;
constexpr auto kTorpedoLife = std::chrono::milliseconds(2000);
constexpr std::uint64_t kPhaserLifeMs = 500;
constexpr float kRivalRange = 7000.0f;  // rivals fire at own ships this close
constexpr float kArenaRadius = 12000.0f;
constexpr std::uint32_t kFirstRivalUser = 11;
constexpr std::uint32_t kFirstStarbaseUser = 31;

float heading(Position from, Position to) {
    const float h = std::atan2(to.x - from.x, to.y - from.y) * kDegrees + 360.0f;
    return std::fmod(h, 360.0f);
}

float distance(Position a, Position b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The signed shortest turn from `from` to `to`, in (-180, 180].
float turn(float from, float to) {
    float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
    return d == -180.0f ? 180.0f : d;
}

// The free slot nearest, clockwise, to the quarter around the carrier in which a ship at bearing `r` (degrees
// clockwise from the carrier's heading) lies; none when all four are taken.
std::optional<DockPosition> free_slot(const DockingBay& bay, float r) {
    r = std::fmod(std::fmod(r, 360.0f) + 360.0f, 360.0f);
    const int quarter = static_cast<int>(std::lround(r / 90.0f)) % 4;
    for (int k = 0; k < 4; ++k) {
        const auto slot = static_cast<DockPosition>((quarter + k) % 4);
        if (std::find(bay.positions().begin(), bay.positions().end(), slot) == bay.positions().end()) return slot;
    }
    return std::nullopt;
}

std::uint8_t percent(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 100));
}

std::uint16_t max_speed(sp::ShipType type) {
    switch (type) {
        case sp::ShipType::Scout:
            return 12;
        case sp::ShipType::Destroyer:
            return 10;
        case sp::ShipType::Cruiser:
            return 9;
        case sp::ShipType::Assault:
            return 8;
        case sp::ShipType::Battleship:
            return 8;
        case sp::ShipType::Starbase:
            return 2;
    }
    return 9;
}

}  // namespace

// A ship's own state; its position, heading and speed live in the arena's world.
struct FakeArena::Ship {
    engine::Entity entity;
    std::uint32_t id = 0;
    std::uint32_t user_id = 0;
    sp::ShipType type = sp::ShipType::Scout;
    sp::Faction faction = sp::Faction::Team2;
    std::uint16_t status = 0;
    float requested_heading = 0.0f;
    float requested_speed = 0.0f;
    int hull = 100;
    int shields = 100;
    int energy = 100;
    int torpedo_heat = 0;
    int phaser_heat = 0;
    float kills = 0.0f;
    float damage_dealt = 0.0f;
    int destroyed_ticks = 0;  // ticks since destruction; the ship is reported destroyed for a while
    int next_shot_tick = 0;   // rivals: earliest tick of their next torpedo
    float turn = 0.0f;        // starbases: degrees per tick
};

struct FakeArena::Shot {
    engine::Entity entity;
    std::uint32_t id = 0;
    std::uint32_t owner_ship_id = 0;
    sp::Faction faction = sp::Faction::Team1;
    sp::TorpedoStatus status = sp::TorpedoStatus::Armed;
    int exploded_ticks = 0;
};

FakeArena::FakeArena(const ArenaOptions& options, const std::vector<ArenaStarbase>& starbases)
    : options_(options), random_(options.seed) {
    if (options_.tick_rate == 0) options_.tick_rate = 20;
    // One server tick is one fixed step of the shared rules.
    app_.world().resource_mut<engine::Time<engine::Fixed>>()->set_timestep(tick());
    app_.add_plugin(shared::MovementPlugin);
    app_.add_plugin(shared::LifetimePlugin);
    for (int i = 0; i < options_.rivals; ++i) spawn_rival(i);
    for (const ArenaStarbase& base : starbases) {
        auto ship = std::make_unique<Ship>();
        ship->entity = app_.world().spawn(base.position, Direction{base.direction}, Velocity{0.0f}, DockingBay{});
        ship->id = next_rival_ship_id_++;
        ship->user_id = kFirstStarbaseUser + static_cast<std::uint32_t>(starbases_.size());
        ship->type = sp::ShipType::Starbase;
        ship->faction = base.faction;
        ship->status = Status::SHIELDS_UP;
        ship->turn = base.turn / static_cast<float>(options_.tick_rate);
        starbases_.push_back(std::move(ship));
    }
}

std::vector<ArenaStarbase> team_starbases() {
    return {
        {sp::Faction::Team1, {-6000.0f, -6000.0f}, 0.0f, 3.0f},
        {sp::Faction::Team2, {6000.0f, 6000.0f}, 90.0f, 3.0f},
        {sp::Faction::Team3, {6000.0f, -6000.0f}, 180.0f, 3.0f},
        {sp::Faction::Team4, {-6000.0f, 6000.0f}, 270.0f, 3.0f},
    };
}

FakeArena::~FakeArena() = default;

void FakeArena::set_planets(const std::vector<sp::Planet>& planets) {
    for (auto& [e, p] : planets_) app_.world().despawn(e);
    planets_.clear();
    for (const auto& planet : planets) {
        const Position p{planet.position.x, planet.position.y};
        planets_.emplace_back(app_.world().spawn(p, model::universe::Planet{planet.name, planet.flags}), p);
    }
}

void FakeArena::spawn_rival(int index) {
    auto ship = std::make_unique<Ship>();
    const float angle = static_cast<float>(index) * 2.1f;
    const Position p{std::sin(angle) * 4000.0f, std::cos(angle) * 4000.0f};
    std::uniform_real_distribution<float> any_heading(0.0f, 360.0f);
    const float h = any_heading(random_);
    ship->entity = app_.world().spawn(p, Direction{h}, Velocity{3.0f});
    ship->id = next_rival_ship_id_++;
    ship->user_id = static_cast<std::uint32_t>(kFirstRivalUser + index);
    ship->type = index % 2 == 0 ? sp::ShipType::Cruiser : sp::ShipType::Destroyer;
    ship->faction = sp::Faction::Team2;
    ship->status = Status::SHIELDS_UP;
    ship->requested_heading = h;
    ship->requested_speed = 3.0f;
    ship->next_shot_tick = static_cast<int>(tick_) + options_.tick_rate * (3 + index);
    if (static_cast<std::size_t>(index) < rivals_.size()) {
        app_.world().despawn(rivals_[index]->entity);
        rivals_[index] = std::move(ship);
    } else {
        rivals_.push_back(std::move(ship));
    }
}

void FakeArena::launch(std::uint32_t user_id, std::uint32_t ship_id, sp::ShipType type, sp::Faction faction) {
    remove(user_id);
    auto ship = std::make_unique<Ship>();
    const Position p{0.0f, -1500.0f};
    ship->entity = app_.world().spawn(p, Direction{0.0f}, Velocity{0.0f});
    ship->id = ship_id;
    ship->user_id = user_id;
    ship->type = type;
    ship->faction = faction;
    own_[user_id] = std::move(ship);
}

FakeArena::Ship* FakeArena::own(std::uint32_t user_id) {
    auto it = own_.find(user_id);
    return it == own_.end() ? nullptr : it->second.get();
}

void FakeArena::remove(std::uint32_t user_id) {
    if (auto it = own_.find(user_id); it != own_.end()) {
        undock(*it->second);
        app_.world().despawn(it->second->entity);
        own_.erase(it);
    }
}

void FakeArena::apply(std::uint32_t user_id, const cp::ClientPackets& command) {
    Ship* ship = own(user_id);
    if (ship == nullptr || (ship->status & Status::DESTROYED) != 0) return;
    engine::World& world = app_.world();
    auto leave_orbit = [&] { world.remove<model::ship::Orbit>(ship->entity); };
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, cp::SetDirection>) {
                leave_orbit();
                undock(*ship);
                ship->requested_heading = c.direction;
            } else if constexpr (std::is_same_v<C, cp::SetSpeed>) {
                leave_orbit();
                undock(*ship);
                ship->requested_speed = std::clamp(c.speed, 0.0f, static_cast<float>(max_speed(ship->type)));
                ship->status &= static_cast<std::uint16_t>(~Status::REPAIRING);
            } else if constexpr (std::is_same_v<C, cp::Shields>) {
                ship->status ^= Status::SHIELDS_UP;
            } else if constexpr (std::is_same_v<C, cp::Cloak>) {
                ship->status ^= Status::CLOAKED;
            } else if constexpr (std::is_same_v<C, cp::Repair>) {
                ship->status ^= Status::REPAIRING;
                if ((ship->status & Status::REPAIRING) != 0) ship->requested_speed = 0.0f;
            } else if constexpr (std::is_same_v<C, cp::Orbit>) {
                if (world.has<Docked>(ship->entity) || dock(*ship)) return;
                const Position here = *world.get<Position>(ship->entity);
                std::optional<engine::Entity> nearest;
                float best = kOrbitReach;
                for (const auto& [planet, at] : planets_) {
                    if (const float d = distance(here, at); d <= best) {
                        best = d;
                        nearest = planet;
                    }
                }
                if (nearest) world.insert(ship->entity, model::ship::Orbit{*nearest});
            } else if constexpr (std::is_same_v<C, cp::FireTorpedo>) {
                fire_torpedo(*ship, c.direction);
            } else if constexpr (std::is_same_v<C, cp::FireAtPosition>) {
                fire_torpedo(*ship, heading(*world.get<Position>(ship->entity), c.position));
            } else if constexpr (std::is_same_v<C, cp::FirePhaser>) {
                if (ship->phaser_heat > 80 || ship->energy < 10) return;
                ship->phaser_heat += 20;
                ship->energy -= 5;
                const Position here = *world.get<Position>(ship->entity);
                Position aim = c.position;
                if (const float d = distance(here, aim); d > kPhaserRange) {
                    aim = {here.x + (aim.x - here.x) * kPhaserRange / d, here.y + (aim.y - here.y) * kPhaserRange / d};
                }
                phasers_.push_back(sp::Phaser{next_phaser_id_++, kPhaserLifeMs, aim, ship->id});
                for (auto& rival : rivals_) {
                    if ((rival->status & Status::DESTROYED) == 0 &&
                        distance(*world.get<Position>(rival->entity), aim) <= kPhaserReach) {
                        hit(*rival, 20, ship->id);
                        break;
                    }
                }
            }
        },
        command);
}

bool FakeArena::dock(Ship& ship) {
    if (ship.type == sp::ShipType::Starbase) return false;
    engine::World& world = app_.world();
    const Position here = *world.get<Position>(ship.entity);
    Ship* carrier = nullptr;
    std::optional<DockPosition> slot;
    float best = kDockReach;
    for (auto& base : starbases_) {
        if (base->faction != ship.faction) continue;
        const Position at = *world.get<Position>(base->entity);
        const float d = distance(here, at);
        if (d > best) continue;
        const auto free = free_slot(*world.get<DockingBay>(base->entity),
                                    heading(at, here) - world.get<Direction>(base->entity)->value);
        if (!free) continue;
        best = d;
        carrier = base.get();
        slot = free;
    }
    if (carrier == nullptr) return false;
    // The shared docking rule places the ship on its slot from the next step on.
    world.get_mut<DockingBay>(carrier->entity)->push(ship.entity, *slot);
    world.insert(ship.entity, Docked{carrier->entity, *slot});
    world.remove<model::ship::Orbit>(ship.entity);
    world.insert(ship.entity, Velocity{0.0f});
    ship.requested_speed = 0.0f;
    ship.status |= Status::DOCKED;
    return true;
}

void FakeArena::undock(Ship& ship) {
    engine::World& world = app_.world();
    const Docked* docked = world.get<Docked>(ship.entity);
    if (docked == nullptr) return;
    if (auto bay = world.get_mut<DockingBay>(docked->carrier)) bay->remove(ship.entity);
    world.remove<Docked>(ship.entity);
    ship.status &= static_cast<std::uint16_t>(~Status::DOCKED);
    // Leaves along the slot's heading unless a course says otherwise.
    ship.requested_heading = world.get<Direction>(ship.entity)->value;
}

void FakeArena::fire_torpedo(Ship& from, float direction) {
    if (from.torpedo_heat > 80 || from.energy < 5) return;
    from.torpedo_heat += 10;
    from.energy -= 3;
    const Position start = *app_.world().get<Position>(from.entity);
    auto shot = std::make_unique<Shot>();
    shot->entity = app_.world().spawn(start, Direction{direction}, Velocity{kTorpedoSpeed},
                                      model::RemainingLifetime{model::Duration::from_chrono(kTorpedoLife)});
    shot->id = next_torpedo_id_++;
    shot->owner_ship_id = from.id;
    shot->faction = from.faction;
    torpedoes_.push_back(std::move(shot));
}

void FakeArena::destroy(std::uint32_t user_id) {
    if (Ship* ship = own(user_id); ship != nullptr) hit(*ship, 1000, 0);
}

void FakeArena::hit(Ship& target, int damage, std::uint32_t by_ship) {
    if ((target.status & Status::DESTROYED) != 0) return;
    if ((target.status & Status::SHIELDS_UP) != 0 && target.shields > 0 && damage < 1000) {
        const int absorbed = std::min(target.shields, damage);
        target.shields -= absorbed;
        damage = (damage - absorbed) / 2;
    }
    target.hull -= damage;
    if (target.hull > 0) return;
    undock(target);
    target.hull = 0;
    target.shields = 0;
    target.status = static_cast<std::uint16_t>(target.status | Status::DESTROYED);
    target.destroyed_ticks = 0;
    app_.world().insert(target.entity, Velocity{0.0f});
    target.requested_speed = 0.0f;
    for (auto& [user, ship] : own_) {
        if (ship->id == by_ship) ship->kills += 1.0f;
    }
}

void FakeArena::step() {
    ++tick_;
    engine::World& world = app_.world();
    std::uniform_real_distribution<float> wander(-25.0f, 25.0f);

    // Rivals wander inside the arena and shoot at the nearest own ship in range.
    for (std::size_t i = 0; i < rivals_.size(); ++i) {
        Ship& rival = *rivals_[i];
        if ((rival.status & Status::DESTROYED) != 0) {
            if (++rival.destroyed_ticks > options_.tick_rate * 3) spawn_rival(static_cast<int>(i));
            continue;
        }
        const Position here = *world.get<Position>(rival.entity);
        if (tick_ % options_.tick_rate == 0) {
            rival.requested_heading = distance(here, {0.0f, 0.0f}) > kArenaRadius
                                          ? heading(here, {0.0f, 0.0f})
                                          : std::fmod(rival.requested_heading + wander(random_) + 360.0f, 360.0f);
        }
        if (!options_.rivals_fire || static_cast<int>(tick_) < rival.next_shot_tick) continue;
        for (auto& [user, ship] : own_) {
            if ((ship->status & Status::DESTROYED) != 0) continue;
            const Position target = *world.get<Position>(ship->entity);
            if (distance(here, target) > kRivalRange) continue;
            fire_torpedo(rival, heading(here, target));
            std::uniform_int_distribution<int> pause(3 * options_.tick_rate, 6 * options_.tick_rate);
            rival.next_shot_tick = static_cast<int>(tick_) + pause(random_);
            break;
        }
    }

    // Every live ship turns and speeds toward what was asked; an orbit or a docking slot steers itself.
    auto steer = [&](Ship& ship) {
        if ((ship.status & Status::DESTROYED) != 0 || world.has<model::ship::Orbit>(ship.entity) ||
            world.has<Docked>(ship.entity))
            return;
        auto direction = world.get_mut<Direction>(ship.entity);
        const float d = turn(direction->value, ship.requested_heading);
        direction->value = std::fmod(direction->value + std::clamp(d, -kTurnPerTick, kTurnPerTick) + 360.0f, 360.0f);
        auto velocity = world.get_mut<Velocity>(ship.entity);
        const float dv = ship.requested_speed - velocity->value;
        velocity->value += std::clamp(dv, -kAccelerationPerTick, kAccelerationPerTick);
    };
    for (auto& [user, ship] : own_) steer(*ship);
    for (auto& rival : rivals_) steer(*rival);
    for (auto& base : starbases_) {
        auto direction = world.get_mut<Direction>(base->entity);
        direction->value = std::fmod(direction->value + base->turn + 360.0f, 360.0f);
    }

    // The shared fixed-step rules move ships and torpedoes, keep docked ships on their slots and run the
    // torpedoes' lifetimes out.
    app_.update(tick());

    // Torpedoes hit the first other ship within reach; exploded ones are reported a little, then dropped.
    std::vector<Ship*> targets;
    for (auto& [user, ship] : own_) targets.push_back(ship.get());
    for (auto& rival : rivals_) targets.push_back(rival.get());
    std::erase_if(torpedoes_, [&](const std::unique_ptr<Shot>& shot) {
        if (!world.is_alive(shot->entity)) return true;
        if (shot->status != sp::TorpedoStatus::Armed) {
            if (++shot->exploded_ticks <= options_.tick_rate / 2) return false;
            world.despawn(shot->entity);
            return true;
        }
        const Position at = *world.get<Position>(shot->entity);
        for (Ship* ship : targets) {
            if (ship->id == shot->owner_ship_id || (ship->status & Status::DESTROYED) != 0) continue;
            if (distance(*world.get<Position>(ship->entity), at) > kHitRadius) continue;
            shot->status = sp::TorpedoStatus::Exploded;
            world.insert(shot->entity, Velocity{0.0f});
            hit(*ship, 35, shot->owner_ship_id);
            break;
        }
        return false;
    });
    const std::uint64_t tick_ms = 1000 / options_.tick_rate;
    std::erase_if(phasers_, [&](sp::Phaser& p) {
        if (p.lifetime <= tick_ms) return true;
        p.lifetime -= tick_ms;
        return false;
    });

    // Repair, shields, energy and heat; destroyed own ships are reported for a while, then gone.
    for (auto& [user, ship] : own_) {
        if ((ship->status & Status::DESTROYED) != 0) {
            ++ship->destroyed_ticks;
            continue;
        }
        if ((ship->status & Status::REPAIRING) != 0 && tick_ % 2 == 0) {
            ship->hull = std::min(100, ship->hull + 1);
            ship->shields = std::min(100, ship->shields + 1);
        }
        if (tick_ % options_.tick_rate == 0) ship->energy = std::min(100, ship->energy + 5);
        ship->torpedo_heat = std::max(0, ship->torpedo_heat - 1);
        ship->phaser_heat = std::max(0, ship->phaser_heat - 1);
    }
}

std::optional<sp::OwnShip> FakeArena::own_ship(std::uint32_t user_id) const {
    auto it = own_.find(user_id);
    if (it == own_.end()) return std::nullopt;
    const Ship& ship = *it->second;
    // A destroyed ship is reported for two seconds, so the client sees the destruction, then no longer.
    if ((ship.status & Status::DESTROYED) != 0 && ship.destroyed_ticks > 2 * options_.tick_rate) return std::nullopt;
    const engine::World& world = app_.world();
    sp::OwnShip s;
    s.id = ship.id;
    s.user_id = ship.user_id;
    s.shiptype = ship.type;
    s.shipstatus.bits = ship.status;
    s.position = *world.get<Position>(ship.entity);
    s.direction = world.get<Direction>(ship.entity)->value;
    s.kills = ship.kills;
    s.damage_dealt = ship.damage_dealt;
    s.energy_percent = percent(ship.energy);
    s.velocity = world.get<Velocity>(ship.entity)->value;
    s.max_velocity = max_speed(ship.type);
    s.velocity_percent = percent(static_cast<int>(s.velocity * 100.0f / s.max_velocity));
    s.shield_percent = percent(ship.shields);
    s.hull_percent = percent(ship.hull);
    s.torpedo_heat_percent = percent(ship.torpedo_heat);
    s.phaser_heat_percent = percent(ship.phaser_heat);
    s.engine_heat_percent = percent(static_cast<int>(s.velocity * 5.0f));
    s.scan_range = 8000;
    s.cloak_scan_range = 2000;
    return s;
}

bool FakeArena::can_launch(std::uint32_t user_id) const {
    auto it = own_.find(user_id);
    return it == own_.end() || (it->second->status & Status::DESTROYED) != 0;
}

std::vector<sp::Player> FakeArena::rival_players() const {
    std::vector<sp::Player> out;
    for (const auto& rival : rivals_) {
        out.push_back(sp::Player{0, {rival->user_id, "rival-" + std::to_string(rival->user_id), rival->faction}, 0, 0});
    }
    for (const auto& base : starbases_) {
        out.push_back(sp::Player{0, {base->user_id, "starbase-" + std::to_string(base->user_id), base->faction}, 0, 0});
    }
    return out;
}

std::vector<sp::OtherShip> FakeArena::ships() const {
    const engine::World& world = app_.world();
    std::vector<sp::OtherShip> out;
    auto add = [&](const Ship& ship) {
        if ((ship.status & Status::DESTROYED) != 0 && ship.destroyed_ticks > 2 * options_.tick_rate) return;
        sp::OtherShip s;
        s.id = ship.id;
        s.user_id = ship.user_id;
        s.shiptype = ship.type;
        s.shipstatus.bits = ship.status;
        s.position = *world.get<Position>(ship.entity);
        s.direction = world.get<Direction>(ship.entity)->value;
        s.velocity = world.get<Velocity>(ship.entity)->value;
        s.kills = ship.kills;
        s.shield_percent = percent(ship.shields);
        out.push_back(s);
    };
    for (const auto& rival : rivals_) add(*rival);
    for (const auto& base : starbases_) add(*base);
    return out;
}

std::vector<sp::Torpedo> FakeArena::torpedoes() const {
    const engine::World& world = app_.world();
    std::vector<sp::Torpedo> out;
    for (const auto& shot : torpedoes_) {
        const auto* left = world.get<model::RemainingLifetime>(shot->entity);
        sp::Torpedo t;
        t.id = shot->id;
        t.lifetime = left ? static_cast<std::uint64_t>(left->value.as_secs_f32() * 1000.0f) : 0;
        t.status = shot->status;
        t.faction = shot->faction;
        t.owner_ship_id = shot->owner_ship_id;
        t.position = *world.get<Position>(shot->entity);
        t.direction = world.get<Direction>(shot->entity)->value;
        t.velocity = world.get<Velocity>(shot->entity)->value;
        out.push_back(t);
    }
    return out;
}

std::vector<sp::Phaser> FakeArena::phasers() const {
    return phasers_;
}

}  // namespace fakes
