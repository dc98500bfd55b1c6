#pragma once
// Planets on screen: a sprite chosen by name or flags, the name, an army icon with the count,
// fuel-station and repair-dock icons, and a minimap label, all texts in the owner's colour.

#include <engine/core/app.hpp>
#include <engine/core/entity.hpp>
#include <string_view>

#include "assets/texture.hpp"

namespace client::ecs::game::planet {

struct PlanetText {};
struct ArmiesText {};
// A planet's minimap label: the planet and its position when the label was made.
struct MinimapLabel {
    engine::Entity planet;
    float position[2] = {0.0f, 0.0f};
};

// The planet's texture: by its lower-cased name (wasp, earth, gliese, trappist), else by flags.
const assets::texture::ImageHandle& planet_texture(std::string_view name, std::uint8_t flags,
                                                   const assets::texture::TextureAssets& textures);

void spawn_planets(engine::SystemContext& cx);
void update_armies_state(engine::SystemContext& cx);
void update_faction_state(engine::SystemContext& cx);
void update_minimap_label_colors(engine::SystemContext& cx);
void update_minimap_label_positions(engine::SystemContext& cx);

void PlanetPlugin(engine::App& app);

}  // namespace client::ecs::game::planet
