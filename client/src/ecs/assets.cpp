#include "ecs/assets.hpp"

#include <algorithm>
#include <engine/assets/loading_state.hpp>
#include <engine/audio/audio.hpp>
#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/render/text2d.hpp>
#include <functional>
#include <string>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme_assets.hpp"
#include "fatal.hpp"
#include "game_state.hpp"
#include "ui/mod.hpp"

namespace client::ecs::assets {

using client::assets::audio::AudioAssets;
using client::assets::font::FontAssets;
using client::assets::texture::TextureAssets;
using client::assets::theme::Theme;
using client::assets::theme::ThemeAssets;
using game_state::GameState;

namespace {

// One file to request: whether the first loading state waits for it, its size as the source
// gives it, and the typed request.
struct Request {
    bool first_pass = false;
    std::uint64_t size = 0;
    std::function<engine::UntypedHandle(engine::World&, engine::AssetServer&)> load;
};

template <class Collection, class T>
void add_requests(std::vector<Request>& out, const engine::AssetServer& server, bool first_pass,
                  std::span<const client::assets::AssetFile<Collection, T>> files) {
    for (const auto& f : files) {
        std::string path(f.path);
        const std::uint64_t size = server.byte_size(path).value_or(0);
        out.push_back({first_pass, size, [path](engine::World& world, engine::AssetServer& s) {
                           return engine::UntypedHandle(s.template load<T>(world, path));
                       }});
    }
}

}  // namespace

void preload_collections(engine::App& app) {
    // The pictures wait for the renderer's choice of RGBA8 or blocks (made once the window is open).
    engine::register_image_and_font_loaders(app, engine::ImageLoading::ByRenderer);
    engine::register_mp3_loader(app);
    client::assets::theme::register_theme_loader(app);

    auto& world = app.world();
    auto& server = client::assets::detail::asset_server(world);
    std::vector<Request> requests;
    add_requests(requests, server, true, FontAssets::files());
    add_requests(requests, server, true, ThemeAssets::files());
    add_requests(requests, server, false, TextureAssets::files());
    add_requests(requests, server, false, AudioAssets::files());
    // The first pass's few small files take the first loader threads and are done at once; the
    // longest decodes start right beside them, each on a thread of its own.
    std::stable_sort(requests.begin(), requests.end(), [](const Request& a, const Request& b) {
        return a.first_pass != b.first_pass ? a.first_pass : a.size > b.size;
    });
    PreloadedAssets preloaded;
    preloaded.handles.reserve(requests.size());
    for (const auto& r : requests) preloaded.handles.push_back(r.load(world, server));
    world.insert_resource(std::move(preloaded));
}

void init_theme_resource(engine::SystemContext& cx) {
    const auto* collection = cx.get_resource<ThemeAssets>();
    const auto* store = cx.get_resource<engine::Assets<Theme>>();
    const Theme* theme = collection && store ? store->get(collection->theme) : nullptr;
    if (theme == nullptr) fatal("Failed to get default theme");
    cx.commands().insert_resource(engine::ClearColor{theme->background_color.to_color()});
    cx.commands().insert_resource(Theme(*theme));
}

// Texts that name no font (the FPS and RTT indicators) are drawn with the interface's regular face.
void init_default_font(engine::SystemContext& cx) {
    cx.commands().insert_resource(engine::DefaultFont{cx.resource<FontAssets>().roboto_medium});
}

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const Theme& theme = world.resource<Theme>();
    auto meshes = world.resource_mut<engine::Assets<engine::Mesh>>();
    auto materials = world.resource_mut<engine::Assets<engine::ColorMaterial>>();
    cx.commands().insert_resource(resources::build_asset_handles(meshes.get(), materials.get(), theme));

    const auto& fonts = world.resource<FontAssets>();
    auto root = ui::spawn_bundle(cx.commands(), ui::ui_layout(engine::ui::FlexDirection::Column), LoadingUi{});
    ui::spawn_child(cx.commands(), root.id(),
                    ui::label("Loading...", ui::centred_style(fonts.orbitron, 20.0f, theme.text_color)));
}

void despawn_ui(engine::SystemContext& cx) {
    for (auto e : cx.query<engine::Entity>(engine::With<LoadingUi>{}).entities()) cx.commands().despawn(e);
}

void AssetLoadPlugin(engine::App& app) {
    client::assets::theme::register_theme_loader(app);

    engine::add_loading_state(
        app, engine::LoadingState<GameState>(GameState::LoadingPass1)
                 .continue_to_state(GameState::LoadingPass2)
                 .load_collection<FontAssets>(FontAssets::load, client::assets::font::create_font_assets)
                 .load_collection<ThemeAssets>(ThemeAssets::load, client::assets::theme::create_theme_assets));
    app.on_exit<init_theme_resource>(GameState::LoadingPass1);
    app.on_exit<init_default_font>(GameState::LoadingPass1);

    engine::add_loading_state(
        app, engine::LoadingState<GameState>(GameState::LoadingPass2)
                 .continue_to_state(GameState::PreAuthentication)
                 .load_collection<TextureAssets>(TextureAssets::load, client::assets::texture::create_texture_assets)
                 .load_collection<AudioAssets>(AudioAssets::load, client::assets::audio::create_audio_assets));
    app.on_enter<spawn_ui>(GameState::LoadingPass2);
    app.on_exit<despawn_ui>(GameState::LoadingPass2);
}

}  // namespace client::ecs::assets
