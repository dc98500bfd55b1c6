#include "assets/asset_server.hpp"

#include "fatal.hpp"

namespace client::assets::detail {

engine::AssetServer& asset_server(engine::World& world) {
    auto server = world.get_resource_mut<engine::AssetServer>();
    if (!server) fatal("Cannot get AssetServer");
    return server.bypass_change_detection();
}

}  // namespace client::assets::detail
