#pragma once
// The theme collection and the theme's asset loader.

#include <engine/assets/asset_server.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "assets/asset_server.hpp"
#include "assets/theme.hpp"

namespace client::assets::theme {

// Path of the theme file under the asset root.
inline constexpr std::string_view THEME_PATH = "themes/default.json";

struct ThemeAssets {
    engine::Handle<Theme> theme;

    using File = AssetFile<ThemeAssets, Theme>;
    // The one file.
    static std::span<const File> files();
    // Requests the theme file; the handle to watch.
    static std::vector<engine::UntypedHandle> load(engine::World& world);
};

// The collection from the (loaded) handle; stops the client without an AssetServer.
ThemeAssets create_theme_assets(engine::World& world);

// Registers Theme as an asset type with its loader for the extension "json".
void register_theme_loader(engine::App& app);

}  // namespace client::assets::theme
