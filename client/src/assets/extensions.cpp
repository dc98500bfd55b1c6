#include "assets/extensions.hpp"

#include <engine/core/log.hpp>

namespace client::assets::extensions {

using model::faction::Faction;
using model::ship::ShipType;

std::string_view faction_prefix(Faction faction) {
    switch (faction) {
        case Faction::Team1:
            return "human";
        case Faction::Team2:
            return "glies";
        case Faction::Team3:
            return "trappist";
        case Faction::Team4:
            return "wasp";
        default:
            return "pirate";
    }
}

std::string_view ship_suffix(ShipType type) {
    switch (type) {
        case ShipType::Scout:
            return "sc";
        case ShipType::Destroyer:
            return "ds";
        case ShipType::Assault:
            return "as";
        case ShipType::Cruiser:
            return "cs";
        case ShipType::Battleship:
            return "bs";
        default:
            return "sb";
    }
}

texture::ImageHandle resolve_texture(ShipType type, Faction faction, const texture::TextureAssets& textures) {
    if (faction == Faction::Unknown) engine::log::warn("No image for unknown faction");
    const std::string name = std::string(faction_prefix(faction)) + "_" + std::string(ship_suffix(type));
    const auto* handle = textures.image(name);
    return handle ? *handle : texture::ImageHandle{};
}

texture::ImageHandle team_image(Faction faction, const texture::TextureAssets& textures) {
    switch (faction) {
        case Faction::Team1:
            return textures.team1_image;
        case Faction::Team2:
            return textures.team2_image;
        case Faction::Team3:
            return textures.team3_image;
        case Faction::Team4:
            return textures.team4_image;
        default:
            return textures.planet_toxic;
    }
}

}  // namespace client::assets::extensions
