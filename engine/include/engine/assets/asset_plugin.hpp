#pragma once
// The asset plugin: installs the AssetServer resource over the default source (a folder, or a
// reader from a factory such as a game's archive source), decoding with the app's AssetLoaders,
// and moves finished loads into their stores every frame. The modules owning asset types register
// their loaders (the renderer: images and fonts; audio: MP3), before or after this plugin.

#include <cstddef>
#include <filesystem>

#include "engine/assets/asset_reader.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/core/app.hpp"

namespace engine {

struct AssetSettings {
    // Root of the default folder source; used when `default_reader` is not set.
    std::filesystem::path file_path = "assets";
    // Makes the reader of the default source; called once, when the plugin is built.
    AssetReaderFactory default_reader;
    // Loader threads (reads and decoding).
    std::size_t loader_threads = 8;
};

class AssetPlugin : public Plugin {
public:
    AssetPlugin() = default;
    explicit AssetPlugin(AssetSettings settings) : settings_(std::move(settings)) {}
    void build(App& app) override;

private:
    AssetSettings settings_;
};

}  // namespace engine
