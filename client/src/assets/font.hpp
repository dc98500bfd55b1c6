#pragma once
// The font collection, loaded in the first loading pass.

#include <array>
#include <engine/assets/asset_server.hpp>
#include <engine/render/font.hpp>
#include <string_view>
#include <vector>

namespace client::assets::font {

struct FontAssets {
    engine::Handle<engine::Font> orbitron;
    engine::Handle<engine::Font> roboto_light;
    engine::Handle<engine::Font> roboto_medium;

    // The file paths in field order.
    static const std::array<std::string_view, 3>& paths();
    // Requests every file in field order; the handles to watch.
    static std::vector<engine::UntypedHandle> load(engine::World& world);
};

// The collection from the (loaded) handles; stops the client without an AssetServer.
FontAssets create_font_assets(engine::World& world);

}  // namespace client::assets::font
