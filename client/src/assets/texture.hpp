#pragma once
// The image collection: 51 images and the two sprite-sheet layouts, loaded in the second pass.

#include <engine/assets/asset_server.hpp>
#include <engine/render/image.hpp>
#include <engine/render/sprite.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_server.hpp"

namespace client::assets::texture {

using ImageHandle = engine::Handle<engine::Image>;
using LayoutHandle = engine::Handle<engine::TextureAtlasLayout>;

struct TextureAssets {
    ImageHandle nebula, armies, fuelstation, repair;
    ImageHandle team1_image, team2_image, team3_image, team4_image;
    ImageHandle planet_desert, planet_earth, planet_gas, planet_gliese, planet_ice, planet_jungle, planet_lava,
        planet_rock, planet_toxic, planet_trappist, planet_wasp;
    ImageHandle torpedo_sheet;
    LayoutHandle torpedo_layout;
    ImageHandle ship_explosion_sheet;
    LayoutHandle ship_explosion_layout;
    ImageHandle human_sc, human_ds, human_cs, human_as, human_bs, human_sb;
    ImageHandle glies_sc, glies_ds, glies_cs, glies_as, glies_bs, glies_sb;
    ImageHandle trappist_sc, trappist_ds, trappist_cs, trappist_as, trappist_bs, trappist_sb;
    ImageHandle wasp_sc, wasp_ds, wasp_cs, wasp_as, wasp_bs, wasp_sb;
    ImageHandle pirate_sc, pirate_ds, pirate_cs, pirate_as, pirate_bs, pirate_sb;

    using File = AssetFile<TextureAssets, engine::Image>;
    // The image files in field order (the layouts are not files).
    static std::span<const File> files();
    // The image whose file is textures/<name>.png ("nebula", "trappist_cs"), or nullptr.
    const ImageHandle* image(std::string_view name) const;
    // Requests every image in field order; the handles to watch.
    static std::vector<engine::UntypedHandle> load(engine::World& world);
};

// The torpedo sheet: 30 cells of 64 x 64 in one row.
engine::TextureAtlasLayout torpedo_grid();
// The ship explosion sheet: 7 x 7 cells of 512 x 512.
engine::TextureAtlasLayout ship_explosion_grid();

// The collection from the (loaded) handles, adding the two layouts to their store; stops the
// client without an AssetServer or a layout store.
TextureAssets create_texture_assets(engine::World& world);

}  // namespace client::assets::texture
