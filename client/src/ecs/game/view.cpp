#include "ecs/game/view.hpp"

#include <algorithm>
#include <cmath>
#include <engine/core/query.hpp>

#include "components.hpp"
#include "sound.hpp"

namespace client::ecs::game::view {

using model::moving::Position;

std::optional<Position> own_ship_position(engine::World& world) {
    auto own = world.query<const components::OwnShipEntity, const Position>().single();
    if (!own) return std::nullopt;
    return std::get<1>(*own);
}

float distance(Position a, Position b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

float range_volume(float d, float range) {
    return std::max(std::pow(10.0f, -d / range), 0.0f);
}

void play_in_range(engine::World& world, engine::Commands commands, const engine::Handle<engine::AudioSource>& sound,
                   Position at, float range) {
    const auto own = own_ship_position(world);
    if (!own) return;
    const float d = distance(at, *own);
    if (!(d < range)) return;
    play_sound(commands, sound, range_volume(d, range));
}

engine::Color faction_color(const assets::theme::Theme& theme, model::faction::Faction faction) {
    return assets::theme::faction_color(theme, static_cast<std::uint8_t>(faction)).to_color();
}

}  // namespace client::ecs::game::view
