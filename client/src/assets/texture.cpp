#include "assets/texture.hpp"

#include <array>

#include "fatal.hpp"

namespace client::assets::texture {

namespace {
constexpr std::array<TextureAssets::File, 51> FILES = {{
    {"textures/nebula.png", &TextureAssets::nebula},
    {"textures/armies.png", &TextureAssets::armies},
    {"textures/fuelstation.png", &TextureAssets::fuelstation},
    {"textures/repair.png", &TextureAssets::repair},
    {"textures/team1_image.png", &TextureAssets::team1_image},
    {"textures/team2_image.png", &TextureAssets::team2_image},
    {"textures/team3_image.png", &TextureAssets::team3_image},
    {"textures/team4_image.png", &TextureAssets::team4_image},
    {"textures/planet_desert.png", &TextureAssets::planet_desert},
    {"textures/planet_earth.png", &TextureAssets::planet_earth},
    {"textures/planet_gas.png", &TextureAssets::planet_gas},
    {"textures/planet_gliese.png", &TextureAssets::planet_gliese},
    {"textures/planet_ice.png", &TextureAssets::planet_ice},
    {"textures/planet_jungle.png", &TextureAssets::planet_jungle},
    {"textures/planet_lava.png", &TextureAssets::planet_lava},
    {"textures/planet_rock.png", &TextureAssets::planet_rock},
    {"textures/planet_toxic.png", &TextureAssets::planet_toxic},
    {"textures/planet_trappist.png", &TextureAssets::planet_trappist},
    {"textures/planet_wasp.png", &TextureAssets::planet_wasp},
    {"textures/torpedo_sheet.png", &TextureAssets::torpedo_sheet},
    {"textures/ship_explosion_sheet.png", &TextureAssets::ship_explosion_sheet},
    {"textures/human_sc.png", &TextureAssets::human_sc},
    {"textures/human_ds.png", &TextureAssets::human_ds},
    {"textures/human_cs.png", &TextureAssets::human_cs},
    {"textures/human_as.png", &TextureAssets::human_as},
    {"textures/human_bs.png", &TextureAssets::human_bs},
    {"textures/human_sb.png", &TextureAssets::human_sb},
    {"textures/glies_sc.png", &TextureAssets::glies_sc},
    {"textures/glies_ds.png", &TextureAssets::glies_ds},
    {"textures/glies_cs.png", &TextureAssets::glies_cs},
    {"textures/glies_as.png", &TextureAssets::glies_as},
    {"textures/glies_bs.png", &TextureAssets::glies_bs},
    {"textures/glies_sb.png", &TextureAssets::glies_sb},
    {"textures/trappist_sc.png", &TextureAssets::trappist_sc},
    {"textures/trappist_ds.png", &TextureAssets::trappist_ds},
    {"textures/trappist_cs.png", &TextureAssets::trappist_cs},
    {"textures/trappist_as.png", &TextureAssets::trappist_as},
    {"textures/trappist_bs.png", &TextureAssets::trappist_bs},
    {"textures/trappist_sb.png", &TextureAssets::trappist_sb},
    {"textures/wasp_sc.png", &TextureAssets::wasp_sc},
    {"textures/wasp_ds.png", &TextureAssets::wasp_ds},
    {"textures/wasp_cs.png", &TextureAssets::wasp_cs},
    {"textures/wasp_as.png", &TextureAssets::wasp_as},
    {"textures/wasp_bs.png", &TextureAssets::wasp_bs},
    {"textures/wasp_sb.png", &TextureAssets::wasp_sb},
    {"textures/pirate_sc.png", &TextureAssets::pirate_sc},
    {"textures/pirate_ds.png", &TextureAssets::pirate_ds},
    {"textures/pirate_cs.png", &TextureAssets::pirate_cs},
    {"textures/pirate_as.png", &TextureAssets::pirate_as},
    {"textures/pirate_bs.png", &TextureAssets::pirate_bs},
    {"textures/pirate_sb.png", &TextureAssets::pirate_sb},
}};

constexpr std::string_view IMAGE_PREFIX = "textures/";
constexpr std::string_view IMAGE_SUFFIX = ".png";

// "trappist_cs" for "textures/trappist_cs.png".
constexpr std::string_view image_name(std::string_view path) {
    return path.substr(IMAGE_PREFIX.size(), path.size() - IMAGE_PREFIX.size() - IMAGE_SUFFIX.size());
}

engine::Assets<engine::TextureAtlasLayout>& layouts(engine::World& world) {
    auto store = world.get_resource_mut<engine::Assets<engine::TextureAtlasLayout>>();
    if (!store) fatal("Cannot get TextureAtlasLayout assets");
    return store.get();
}
}  // namespace

std::span<const TextureAssets::File> TextureAssets::files() {
    return FILES;
}

const ImageHandle* TextureAssets::image(std::string_view name) const {
    for (const auto& f : FILES) {
        if (image_name(f.path) == name) return &(this->*f.member);
    }
    return nullptr;
}

std::vector<engine::UntypedHandle> TextureAssets::load(engine::World& world) {
    return detail::load_files(world, files());
}

engine::TextureAtlasLayout torpedo_grid() {
    return engine::TextureAtlasLayout::from_grid(64, 64, 30, 1);
}
engine::TextureAtlasLayout ship_explosion_grid() {
    return engine::TextureAtlasLayout::from_grid(512, 512, 7, 7);
}

TextureAssets create_texture_assets(engine::World& world) {
    TextureAssets out;
    detail::set_fields(world, TextureAssets::files(), out);
    auto& store = layouts(world);
    out.torpedo_layout = store.add(torpedo_grid());
    out.ship_explosion_layout = store.add(ship_explosion_grid());
    return out;
}

}  // namespace client::assets::texture
