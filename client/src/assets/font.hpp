#pragma once
// The font collection, loaded in the first loading pass.

#include <engine/assets/asset_server.hpp>
#include <engine/render/font.hpp>
#include <span>
#include <vector>

#include "assets/asset_server.hpp"

namespace client::assets::font {

struct FontAssets {
    engine::Handle<engine::Font> orbitron;
    engine::Handle<engine::Font> roboto_light;
    engine::Handle<engine::Font> roboto_medium;

    using File = AssetFile<FontAssets, engine::Font>;
    // The files in field order.
    static std::span<const File> files();
    // Requests every file in field order; the handles to watch.
    static std::vector<engine::UntypedHandle> load(engine::World& world);
};

// The collection from the (loaded) handles; stops the client without an AssetServer.
FontAssets create_font_assets(engine::World& world);

}  // namespace client::assets::font
