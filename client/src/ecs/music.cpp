#include "ecs/music.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <engine/core/commands.hpp>
#include <engine/core/query.hpp>
#include <engine/core/time.hpp>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>

#include "components.hpp"

namespace client::ecs {

using components::OwnShipEntity;
using model::faction::Faction;
using model::moving::Position;
using model::ship::ShipType;

void check_combat(engine::SystemContext& cx) {
  auto own = cx.query<engine::Entity, const Faction, const Position, engine::Opt<const AlertStatus>>(
                   engine::With<OwnShipEntity>{})
                 .single();
  if (!own) return;
  const auto [own_entity, own_faction, own_position, alert] = *own;
  const Faction faction = own_faction;
  const Position at = own_position;
  const bool alerted = alert != nullptr;

  std::optional<float> nearest;
  for (auto [e, ship_faction, position] : cx.query<engine::Entity, const Faction, const Position>(
           engine::With<ShipType>{}, engine::Without<OwnShipEntity>{})) {
    if (ship_faction == faction) continue;
    const float dx = position.x - at.x;
    const float dy = position.y - at.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (!nearest || distance < *nearest) nearest = distance;
  }

  if (!alerted && nearest && *nearest < ALERT_RAISE_DISTANCE) {
    cx.commands().entity(own_entity).insert(AlertStatus{});
  } else if (alerted && (!nearest || *nearest >= ALERT_CLEAR_DISTANCE)) {
    cx.commands().entity(own_entity).remove<AlertStatus>();
  }
}

}  // namespace client::ecs

namespace client::ecs::music {

using components::BaseVolume;

void fade_in(engine::SystemContext& cx) {
  const float step = FADE_PER_SECOND * cx.resource<engine::Time<>>().delta_secs();
  for (auto [e, volume] : cx.query<engine::Entity, engine::Mut<BaseVolume>>(engine::With<FadeIn>{})) {
    const float next = volume.read().value + step;
    if (next >= 1.0f) {
      volume->value = 1.0f;
      cx.commands().entity(e).remove<FadeIn>();
    } else {
      volume->value = next;
    }
  }
}

void fade_out(engine::SystemContext& cx) {
  const float step = FADE_PER_SECOND * cx.resource<engine::Time<>>().delta_secs();
  for (auto [e, volume] : cx.query<engine::Entity, engine::Mut<BaseVolume>>(engine::With<FadeOut>{})) {
    if (volume.read().value <= 0.0f) {
      volume->value = 0.0f;
      cx.commands().despawn(e);
    } else {
      volume->value = volume.read().value - step;
    }
  }
}

}  // namespace client::ecs::music
