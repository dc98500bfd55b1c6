#pragma once
// Sprite lookups: the image of a ship from its class and faction, and the picture of a team.

#include <model/faction.hpp>
#include <model/ship.hpp>
#include <string>
#include <string_view>

#include "assets/texture.hpp"

namespace client::assets::extensions {

// Sprite name prefix of a faction: human, glies, trappist, wasp, pirate (Neutral and Unknown).
std::string_view faction_prefix(model::faction::Faction faction);
// Sprite name suffix of a ship class: sc, ds, as, cs, bs, sb.
std::string_view ship_suffix(model::ship::ShipType type);

// The ship sprite "<prefix>_<suffix>"; an Unknown faction gets the pirate sprite and logs the
// warning "No image for unknown faction".
texture::ImageHandle resolve_texture(model::ship::ShipType type, model::faction::Faction faction,
                                     const texture::TextureAssets& textures);

// team1_image .. team4_image for the four teams; planet_toxic for Neutral and Unknown.
texture::ImageHandle team_image(model::faction::Faction faction, const texture::TextureAssets& textures);

}  // namespace client::assets::extensions
