#include "assets/font.hpp"

#include <array>

namespace client::assets::font {

namespace {
constexpr std::array<FontAssets::File, 3> FILES = {{
    {"fonts/Orbitron-VariableFont_wght.ttf", &FontAssets::orbitron},
    {"fonts/Roboto-Light.ttf", &FontAssets::roboto_light},
    {"fonts/Roboto-Medium.ttf", &FontAssets::roboto_medium},
}};
}  // namespace

std::span<const FontAssets::File> FontAssets::files() {
    return FILES;
}

std::vector<engine::UntypedHandle> FontAssets::load(engine::World& world) {
    return detail::load_files(world, files());
}

FontAssets create_font_assets(engine::World& world) {
    FontAssets out;
    detail::set_fields(world, FontAssets::files(), out);
    return out;
}

}  // namespace client::assets::font
