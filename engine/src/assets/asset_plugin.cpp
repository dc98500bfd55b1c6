#include "engine/assets/asset_plugin.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/schedule.hpp"
#include "engine/core/system.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"

namespace engine {

namespace {

void register_builtin_loaders(App& app) {
    register_asset_loader<AudioSource>(
        app, {"mp3"},
        [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<AudioSource, std::string> {
            auto source = AudioSource::from_mp3(std::move(bytes));
            if (auto* err = std::get_if<std::string>(&source)) return std::move(*err);
            return std::get<0>(std::move(source));
        });
    register_asset_loader<Image>(
        app, {"png"}, [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Image, std::string> {
            auto image = decode_image(bytes);
            if (auto* err = std::get_if<ImageError>(&image)) return std::move(err->reason);
            return std::get<0>(std::move(image));
        });
    register_asset_loader<Font>(
        app, {"ttf", "otf"},
        [](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Font, std::string> {
            auto font = Font::from_bytes(std::move(bytes));
            if (auto* err = std::get_if<FontError>(&font)) return std::move(err->reason);
            return std::get<0>(std::move(font));
        });
}

}  // namespace

void AssetPlugin::build(App& app) {
    std::shared_ptr<AssetReader> reader;
    if (settings_.default_reader) {
        reader = settings_.default_reader();
        if (!reader) {
            log::error("The default asset source made no reader; reading from {}", settings_.file_path.string());
        }
    }
    if (!reader) reader = std::make_shared<FileAssetReader>(settings_.file_path);
    app.insert_resource(AssetServer(std::move(reader), settings_.loader_threads));
    register_builtin_loaders(app);
    app.add_system(
        Phase::First,
        [](SystemContext& cx) { cx.world().resource_mut<AssetServer>().bypass_change_detection().update(cx.world()); },
        "update_asset_server");
}

}  // namespace engine
