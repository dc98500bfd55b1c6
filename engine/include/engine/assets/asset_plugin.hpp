#pragma once
// The asset plugin: installs the AssetServer resource over the default source (a folder, or a
// reader from a factory such as a game's archive source), registers the stores and loaders of
// the engine's own asset types, and moves finished loads into their stores every frame.
//
// Built-in loaders: "png" -> Image (RGBA8 sRGB), "ttf" and "otf" -> Font (a variable font at its
// default instance), "mp3" -> AudioSource.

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
