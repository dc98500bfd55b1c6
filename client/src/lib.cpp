#include "lib.hpp"

#include <cmath>
#include <engine/assets/asset_plugin.hpp>
#include <engine/core/log.hpp>
#include <engine/net/http_plugin.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/ui/ui_plugin.hpp>
#include <engine/window/surface.hpp>
#include <iostream>
#include <shared/lifetime.hpp>
#include <shared/movement.hpp>
#include <system_error>

#include "assets/theme.hpp"
#include "assets/zip_asset_reader.hpp"
#include "cfg.hpp"
#include "cli.hpp"
#include "components.hpp"
#include "dotenv.hpp"
#include "ecs/assets.hpp"
#include "ecs/mod.hpp"
#include "ecs/perf_indicator.hpp"
#include "fatal.hpp"
#include "game_state.hpp"
#include "notification.hpp"
#include "resources.hpp"
#include "ui/scale.hpp"
#include "ui/slider.hpp"

namespace client {

namespace {

// The asset root: an absolute path unchanged, else joined to the working directory.
std::filesystem::path asset_root(const std::string& assets_path) {
    const std::filesystem::path path(assets_path);
    if (path.is_absolute()) return path;
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) return path;
    return cwd / path;
}

}  // namespace

std::variant<std::unique_ptr<engine::App>, ConfigError> build_app(const std::optional<std::filesystem::path>& config,
                                                                  const Backends& backends) {
    auto loaded = cfg::load_configuration(config);
    if (auto* error = std::get_if<ConfigError>(&loaded)) return *error;
    auto [application, settings] = std::get<cfg::LoadedConfiguration>(std::move(loaded));

    auto app = std::make_unique<engine::App>();

    engine::AssetSettings asset_settings;
    if (application.assets_format == resources::AssetsFormat::Zip) {
        asset_settings.default_reader = open_zip_asset_reader(application.assets_path);
    }
    asset_settings.file_path = asset_root(application.assets_path);

    engine::WindowPlugin window;
    window.backend = backends.window;
    window.primary_window.mode = engine::WindowMode::Windowed;
    window.primary_window.resolution.physical_width = 1280;
    window.primary_window.resolution.physical_height = 720;
    window.primary_window.resolution.scale_factor_override = 1.0f;
    window.exit_on_close = true;
    engine::log::set_level(engine::log::Level::Info);

    // The state machine exists before the plugins that bind actions to its states.
    app->init_state(game_state::GameState::LoadingPass1);

    // The asset source first: a missing or broken archive stops the client before a window opens.
    app->add_plugin(engine::AssetPlugin(std::move(asset_settings)));
    // Every asset file is read and decoded while the window and the renderer start.
    ecs::assets::preload_collections(*app);
    app->add_plugin(std::move(window));
    // Without its window the client could never be closed: stop here (the reason is logged above).
    if (!app->world().has_resource<engine::WindowSurface>()) {
        fatal("Failed to open the window");
    }
    app->add_plugin(engine::RenderPlugin{});
    app->add_plugin(engine::ui::UiPlugin{});
    app->add_plugin(engine::AudioPlugin(backends.audio));
    app->add_plugin(ecs::perf_indicator::FrameTimeDiagnosticsPlugin);
    app->add_plugin(engine::net::HttpClientPlugin{});
    app->add_plugin(ecs::ClientPlugin);
    app->add_plugin(ui::scale::UiScalePlugin);
    app->add_plugin(ui::slider::SliderPlugin);
    app->add_plugin(shared::MovementPlugin);
    app->add_plugin(shared::LifetimePlugin);

    app->insert_resource(std::move(application));
    app->insert_resource(settings);
    app->insert_resource(resources::OwnId{});
    app->insert_resource(resources::ServerState{});
    app->insert_resource(resources::VisibleHudElements{});
    app->insert_resource(resources::MessageBuffer{});

    app->add_message<resources::NotificationMessage>();
    app->add_system<notification_handler>(engine::Phase::Update);
    return app;
}

std::variant<engine::AppExit, ConfigError> run(const std::optional<std::filesystem::path>& config,
                                               const Backends& backends) {
    auto built = build_app(config, backends);
    if (auto* error = std::get_if<ConfigError>(&built)) return *error;
    auto& app = std::get<std::unique_ptr<engine::App>>(built);
    return app->run();
}

int main_entry(int argc, const char* const* argv) {
    dotenv::load();
    auto parsed = cli::parse(argc, argv, std::cout, std::cerr);
    if (auto* status = std::get_if<int>(&parsed)) return *status;
    auto result = run(std::get<cli::CommandLine>(parsed).config);
    if (auto* error = std::get_if<ConfigError>(&result)) {
        std::cerr << "Error: " << error->debug_string() << std::endl;
        return 1;
    }
    return std::get<engine::AppExit>(result).code;
}

}  // namespace client
