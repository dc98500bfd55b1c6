#include "assets/font.hpp"

#include "assets/asset_server.hpp"

namespace client::assets {

namespace font {

const std::array<std::string_view, 3>& FontAssets::paths() {
    static constexpr std::array<std::string_view, 3> PATHS = {"fonts/Orbitron-VariableFont_wght.ttf",
                                                              "fonts/Roboto-Light.ttf", "fonts/Roboto-Medium.ttf"};
    return PATHS;
}

std::vector<engine::UntypedHandle> FontAssets::load(engine::World& world) {
    auto& server = detail::asset_server(world);
    std::vector<engine::UntypedHandle> handles;
    for (auto path : paths()) handles.emplace_back(server.load<engine::Font>(world, std::string(path)));
    return handles;
}

FontAssets create_font_assets(engine::World& world) {
    auto& server = detail::asset_server(world);
    const auto& p = FontAssets::paths();
    FontAssets out;
    out.orbitron = server.load<engine::Font>(world, std::string(p[0]));
    out.roboto_light = server.load<engine::Font>(world, std::string(p[1]));
    out.roboto_medium = server.load<engine::Font>(world, std::string(p[2]));
    return out;
}

}  // namespace font

}  // namespace client::assets
