#pragma once
// Helpers shared by the game view's features: the own ship's position, sounds whose loudness
// falls with the distance from it, and faction colours.

#include <engine/audio/audio_source.hpp>
#include <engine/core/asset.hpp>
#include <engine/core/commands.hpp>
#include <engine/core/world.hpp>
#include <engine/render/color.hpp>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <optional>

#include "assets/theme.hpp"

namespace client::ecs::game::view {

// The position of the single own ship that has one; none when there is none or several.
std::optional<model::moving::Position> own_ship_position(engine::World& world);

// Euclidean distance between two positions.
float distance(model::moving::Position a, model::moving::Position b);

// Base volume of a sound heard at distance d with range R: max(10^(-d / R), 0).
float range_volume(float d, float range);

// Plays `sound` for an event at `at` when an own ship exists and the event lies closer than
// `range` to it, at base volume 10^(-d / range).
void play_in_range(engine::World& world, engine::Commands commands, const engine::Handle<engine::AudioSource>& sound,
                   model::moving::Position at, float range);

// The theme colour of a faction, as an engine colour.
engine::Color faction_color(const assets::theme::Theme& theme, model::faction::Faction faction);

}  // namespace client::ecs::game::view
