#include "engine/assets/asset_plugin.hpp"

#include "big_buffers.hpp"
#include "engine/core/asset_loader.hpp"
#include "engine/core/schedule.hpp"
#include "engine/core/system.hpp"

namespace engine {

void AssetPlugin::build(App& app) {
    std::shared_ptr<AssetReader> reader;
    if (settings_.default_reader) {
        reader = settings_.default_reader();
        if (!reader) {
            log::error("The default asset source made no reader; reading from {}", settings_.file_path.string());
        }
    }
    if (!reader) reader = std::make_shared<FileAssetReader>(settings_.file_path);
    app.init_resource<AssetLoaders>();
    detail::return_big_buffers_when_freed();
    app.insert_resource(AssetServer(std::move(reader), settings_.loader_threads, app.world().resource<AssetLoaders>()));
    app.add_system(
        Phase::First,
        [](SystemContext& cx) { cx.world().resource_mut<AssetServer>().bypass_change_detection().update(cx.world()); },
        "update_asset_server");
}

}  // namespace engine
