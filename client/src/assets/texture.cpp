#include "assets/texture.hpp"

#include "assets/asset_server.hpp"
#include "fatal.hpp"

namespace client::assets {

namespace texture {

namespace {
#define KELVA_IMAGE(field)                                       \
    TextureAssets::ImageField {                                  \
#field, "textures/" #field ".png", &TextureAssets::field \
    }
const std::array<TextureAssets::ImageField, TextureAssets::IMAGE_COUNT> IMAGES = {
    KELVA_IMAGE(nebula),       KELVA_IMAGE(armies),        KELVA_IMAGE(fuelstation),
    KELVA_IMAGE(repair),       KELVA_IMAGE(team1_image),   KELVA_IMAGE(team2_image),
    KELVA_IMAGE(team3_image),  KELVA_IMAGE(team4_image),   KELVA_IMAGE(planet_desert),
    KELVA_IMAGE(planet_earth), KELVA_IMAGE(planet_gas),    KELVA_IMAGE(planet_gliese),
    KELVA_IMAGE(planet_ice),   KELVA_IMAGE(planet_jungle), KELVA_IMAGE(planet_lava),
    KELVA_IMAGE(planet_rock),  KELVA_IMAGE(planet_toxic),  KELVA_IMAGE(planet_trappist),
    KELVA_IMAGE(planet_wasp),  KELVA_IMAGE(torpedo_sheet), KELVA_IMAGE(ship_explosion_sheet),
    KELVA_IMAGE(human_sc),     KELVA_IMAGE(human_ds),      KELVA_IMAGE(human_cs),
    KELVA_IMAGE(human_as),     KELVA_IMAGE(human_bs),      KELVA_IMAGE(human_sb),
    KELVA_IMAGE(glies_sc),     KELVA_IMAGE(glies_ds),      KELVA_IMAGE(glies_cs),
    KELVA_IMAGE(glies_as),     KELVA_IMAGE(glies_bs),      KELVA_IMAGE(glies_sb),
    KELVA_IMAGE(trappist_sc),  KELVA_IMAGE(trappist_ds),   KELVA_IMAGE(trappist_cs),
    KELVA_IMAGE(trappist_as),  KELVA_IMAGE(trappist_bs),   KELVA_IMAGE(trappist_sb),
    KELVA_IMAGE(wasp_sc),      KELVA_IMAGE(wasp_ds),       KELVA_IMAGE(wasp_cs),
    KELVA_IMAGE(wasp_as),      KELVA_IMAGE(wasp_bs),       KELVA_IMAGE(wasp_sb),
    KELVA_IMAGE(pirate_sc),    KELVA_IMAGE(pirate_ds),     KELVA_IMAGE(pirate_cs),
    KELVA_IMAGE(pirate_as),    KELVA_IMAGE(pirate_bs),     KELVA_IMAGE(pirate_sb),
};
#undef KELVA_IMAGE

engine::Assets<engine::TextureAtlasLayout>& layouts(engine::World& world) {
    auto store = world.get_resource_mut<engine::Assets<engine::TextureAtlasLayout>>();
    if (!store) fatal("Cannot get TextureAtlasLayout assets");
    return store.get();
}
}  // namespace

const std::array<TextureAssets::ImageField, TextureAssets::IMAGE_COUNT>& TextureAssets::images() {
    return IMAGES;
}

const ImageHandle* TextureAssets::image(std::string_view name) const {
    for (const auto& f : IMAGES) {
        if (f.name == name) return &(this->*f.member);
    }
    return nullptr;
}

std::vector<engine::UntypedHandle> TextureAssets::load(engine::World& world) {
    auto& server = detail::asset_server(world);
    std::vector<engine::UntypedHandle> handles;
    for (const auto& f : IMAGES) handles.emplace_back(server.load<engine::Image>(world, std::string(f.path)));
    return handles;
}

engine::TextureAtlasLayout torpedo_grid() {
    return engine::TextureAtlasLayout::from_grid(64, 64, 30, 1);
}
engine::TextureAtlasLayout ship_explosion_grid() {
    return engine::TextureAtlasLayout::from_grid(512, 512, 7, 7);
}

TextureAssets create_texture_assets(engine::World& world) {
    auto& server = detail::asset_server(world);
    TextureAssets out;
    for (const auto& f : IMAGES) {
        out.*f.member = server.load<engine::Image>(world, std::string(f.path));
        // Each sheet's layout comes right after it, in field order.
        if (f.member == &TextureAssets::torpedo_sheet) out.torpedo_layout = layouts(world).add(torpedo_grid());
        if (f.member == &TextureAssets::ship_explosion_sheet) {
            out.ship_explosion_layout = layouts(world).add(ship_explosion_grid());
        }
    }
    return out;
}

}  // namespace texture

}  // namespace client::assets
