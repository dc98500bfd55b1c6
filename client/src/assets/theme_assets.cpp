#include "assets/theme_assets.hpp"

#include <array>

namespace client::assets::theme {

namespace {
constexpr std::array<ThemeAssets::File, 1> FILES = {{{THEME_PATH, &ThemeAssets::theme}}};
}  // namespace

std::span<const ThemeAssets::File> ThemeAssets::files() {
    return FILES;
}

std::vector<engine::UntypedHandle> ThemeAssets::load(engine::World& world) {
    return detail::load_files(world, files());
}

ThemeAssets create_theme_assets(engine::World& world) {
    ThemeAssets out;
    detail::set_fields(world, ThemeAssets::files(), out);
    return out;
}

void register_theme_loader(engine::App& app) {
    engine::register_asset_loader<Theme>(
        app, {"json"}, [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Theme, std::string> {
            auto loaded = load_theme(bytes);
            if (auto* error = std::get_if<ThemeLoaderError>(&loaded)) return error->to_string();
            return std::get<Theme>(std::move(loaded));
        });
}

}  // namespace client::assets::theme
