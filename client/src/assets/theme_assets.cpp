#include "assets/theme_assets.hpp"

#include "assets/asset_server.hpp"

namespace client::assets {

namespace theme {

std::vector<engine::UntypedHandle> ThemeAssets::load(engine::World& world) {
    return {detail::asset_server(world).load<Theme>(world, std::string(THEME_PATH))};
}

ThemeAssets create_theme_assets(engine::World& world) {
    return ThemeAssets{detail::asset_server(world).load<Theme>(world, std::string(THEME_PATH))};
}

void register_theme_loader(engine::App& app) {
    engine::register_asset_loader<Theme>(
        app, {"json"}, [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Theme, std::string> {
            auto loaded = load_theme(bytes);
            if (auto* error = std::get_if<ThemeLoaderError>(&loaded)) return error->to_string();
            return std::get<Theme>(std::move(loaded));
        });
}

}  // namespace theme

}  // namespace client::assets
