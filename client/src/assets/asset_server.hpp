#pragma once
// Access to the engine's asset server for the collections.

#include <engine/assets/asset_server.hpp>

namespace client::assets::detail {

// The AssetServer resource; stops the client with "Cannot get AssetServer" when it is missing.
engine::AssetServer& asset_server(engine::World& world);

}  // namespace client::assets::detail
