#include "ecs/game/dock.hpp"

#include <cmath>
#include <engine/core/query.hpp>
#include <model/shipstatus.hpp>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/game/view.hpp"
#include "game_state.hpp"

namespace client::ecs::game::dock {

using engine::Entity;
using game_state::GameState;
using model::moving::Direction;
using model::moving::Position;
using model::ship::Docked;
using model::ship::DockingBay;
using model::ship::DockPosition;
using model::ship::ShipType;
using model::shipstatus::ShipStatusSet;

std::optional<DockPosition> dock_slot(Position ship, Position carrier, Direction carrier_heading) {
    const float b = std::atan2(ship.x - carrier.x, ship.y - carrier.y) * 57.29578f;
    float r = std::fmod(b - carrier_heading.value, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (!std::isfinite(r)) return std::nullopt;
    // Computed in f32 and bounded (0 <= r < 360 gives 0..4) before it becomes an index.
    const float index = std::fmod(std::round(r / 90.0f), 4.0f);
    if (!(index >= 0.0f && index < 4.0f)) return std::nullopt;
    return static_cast<DockPosition>(static_cast<std::uint8_t>(index));
}

void sync_docks(engine::SystemContext& cx) {
    struct Carrier {
        Entity entity;
        Position position;
        Direction direction;
    };
    std::vector<Carrier> carriers;
    auto ships = cx.query<Entity, const ShipType, const Position, const Direction, engine::Opt<const DockingBay>>();
    for (auto [e, type, position, direction, bay] : ships) {
        if (type == ShipType::Starbase) carriers.push_back({e, position, direction});
    }
    std::unordered_map<Entity, std::vector<std::pair<Entity, DockPosition>>> lists;
    auto commands = cx.commands();
    for (auto [e, status, position, docked] :
         cx.query<Entity, const ShipStatusSet, engine::Opt<const Position>, engine::Opt<const Docked>>()) {
        if (!status.contains(ShipStatusSet::DOCKED) || !position) {
            if (docked) commands.entity(e).remove<Docked>();
            continue;
        }
        if (docked) {
            bool kept = false;
            for (const auto& c : carriers) {
                if (c.entity != docked->carrier) continue;
                lists[c.entity].emplace_back(e, docked->slot);
                kept = true;
                break;
            }
            if (kept) continue;
        }
        const Carrier* nearest = nullptr;
        float best = 0.0f;
        for (const auto& c : carriers) {
            if (c.entity == e) continue;
            const float d = view::distance(*position, c.position);
            if (!(d <= DOCKING_RANGE)) continue;
            if (!nearest || d < best) {
                nearest = &c;
                best = d;
            }
        }
        const auto slot = nearest ? dock_slot(*position, nearest->position, nearest->direction) : std::nullopt;
        if (!slot) {
            if (docked) commands.entity(e).remove<Docked>();
            continue;
        }
        commands.entity(e).insert(Docked{nearest->entity, *slot});
        lists[nearest->entity].emplace_back(e, *slot);
    }
    for (auto [e, type, position, direction, bay] : ships) {
        auto it = lists.find(e);
        if (it == lists.end()) {
            if (bay && !bay->empty()) commands.entity(e).insert(DockingBay{});
            continue;
        }
        DockingBay next(it->second);
        if (bay && *bay == next) continue;
        commands.entity(e).insert(std::move(next));
    }
}

void DockPlugin(engine::App& app) {
    app.add_system<sync_docks>(engine::Phase::Update).run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::dock
