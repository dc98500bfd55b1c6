// Loads every file of the asset pack (fonts, sounds, textures, theme) on N loader threads and
// steps frames until all are loaded; one iteration is one cold start of the asset system.
// The pack is read from $KELVA_ASSETS (a folder with the zip beside it as <folder>.zip), by
// default the project's assets/ and assets.zip made by scripts/make-assets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_plugin.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/zip/zip_archive.hpp"

namespace {

std::filesystem::path pack_folder() {
    const char* env = std::getenv("KELVA_ASSETS");
    return env ? std::filesystem::path(env) : std::filesystem::path(KELVA_SOURCE_DIR) / "assets";
}

struct Json {
    std::vector<std::uint8_t> bytes;
};

// The asset files of the pack in the order the client requests them: fonts and theme, then the
// textures and the sounds, each in manifest order; files of the pack outside the manifest last.
std::vector<std::string> pack_paths(const std::filesystem::path& root) {
    std::vector<std::string> manifest = {"fonts/Orbitron-VariableFont_wght.ttf", "fonts/Roboto-Light.ttf",
                                         "fonts/Roboto-Medium.ttf", "themes/default.json"};
    for (const char* t :
         {"nebula",      "armies",        "fuelstation",         "repair",       "team1_image",  "team2_image",
          "team3_image", "team4_image",   "planet_desert",       "planet_earth", "planet_gas",   "planet_gliese",
          "planet_ice",  "planet_jungle", "planet_lava",         "planet_rock",  "planet_toxic", "planet_trappist",
          "planet_wasp", "torpedo_sheet", "ship_explosion_sheet"}) {
        manifest.push_back(std::string("textures/") + t + ".png");
    }
    for (const char* faction : {"human", "glies", "trappist", "wasp", "pirate"}) {
        for (const char* cls : {"sc", "ds", "cs", "as", "bs", "sb"}) {
            manifest.push_back(std::string("textures/") + faction + "_" + cls + ".png");
        }
    }
    for (const char* a : {"SilentHorizons_v1.2.1", "EndlessVoyage_v2.2", "CelestialDriftv2.1", "EtherealVoid_v2.2",
                          "CelestialDriftv3", "GalacticConquest_v2.2.2", "BeyondTheStarsv2.1", "DroneAlert2",
                          "UI_Quirky21", "Laser-Ricochet3", "Laser-Shot-3", "Explosion2", "Shield_up", "Shield_down",
                          "Ship_engine", "Space_ship_explosion", "Space_ship_cloak_on", "Space_ship_cloak_off"}) {
        manifest.push_back(std::string("audio/") + a + ".mp3");
    }
    std::vector<std::string> out;
    for (const auto& p : manifest) {
        if (std::filesystem::is_regular_file(root / p)) out.push_back(p);
    }
    for (const char* dir : {"fonts", "audio", "textures", "themes"}) {
        if (!std::filesystem::is_directory(root / dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(root / dir)) {
            const auto ext = e.path().extension();
            const std::string p = std::string(dir) + "/" + e.path().filename().string();
            if ((ext == ".ttf" || ext == ".mp3" || ext == ".png" || ext == ".json") &&
                std::find(out.begin(), out.end(), p) == out.end()) {
                out.push_back(p);
            }
        }
    }
    return out;
}

// Archive source: entry "assets/" + path, one archive behind its own lock.
class ZipReader final : public engine::AssetReader {
public:
    explicit ZipReader(engine::zip::ZipArchive archive) : archive_(std::move(archive)) {}
    engine::AssetReaderResult<std::vector<std::uint8_t>> read(const std::string& path) override {
        auto bytes = archive_.read("assets/" + path);
        if (bytes.ok()) return std::move(bytes).value();
        if (bytes.error().kind == engine::zip::ZipErrorKind::NotFound) {
            return engine::AssetReaderError::not_found("assets/" + path);
        }
        return engine::AssetReaderError::io(bytes.error().message);
    }
    engine::AssetReaderResult<std::vector<std::uint8_t>> read_meta(const std::string& path) override {
        return engine::AssetReaderError::not_found(path);
    }
    engine::AssetReaderResult<std::vector<std::string>> read_directory(const std::string&) override {
        return engine::AssetReaderError::io("no directories");
    }
    engine::AssetReaderResult<bool> is_directory(const std::string&) override { return false; }

private:
    engine::zip::ZipArchive archive_;
};

template <class T>
bool loaded(engine::App& app, std::vector<engine::UntypedHandle>& handles, const std::string& path) {
    auto& w = app.world();
    handles.push_back(w.resource_mut<engine::AssetServer>().bypass_change_detection().load<T>(w, path));
    return true;
}

void load_pack(benchmark::State& state, bool from_zip) {
    const auto root = pack_folder();
    const auto paths = pack_paths(root);
    if (paths.empty()) {
        state.SkipWithError(("no asset pack at " + root.string() + " (run scripts/make-assets)").c_str());
        return;
    }
    std::filesystem::path zip_path = root;
    zip_path += ".zip";
    for (auto _ : state) {
        engine::App app;
        engine::AssetSettings settings{
            .file_path = root, .default_reader = {}, .loader_threads = static_cast<std::size_t>(state.range(0))};
        if (from_zip) {
            settings.default_reader = [&]() -> std::unique_ptr<engine::AssetReader> {
                auto archive = engine::zip::ZipArchive::open(zip_path);
                if (!archive.ok()) return nullptr;
                return std::make_unique<ZipReader>(std::move(archive).value());
            };
        }
        app.add_plugin(engine::AssetPlugin(std::move(settings)));
        engine::register_image_and_font_loaders(app);
        engine::register_mp3_loader(app);
        engine::register_asset_loader<Json>(
            app, {"json"}, [](std::vector<std::uint8_t> b, const std::string&) -> std::variant<Json, std::string> {
                return Json{std::move(b)};
            });
        std::vector<engine::UntypedHandle> handles;
        for (const auto& p : paths) {
            if (p.ends_with(".ttf")) loaded<engine::Font>(app, handles, p);
            if (p.ends_with(".mp3")) loaded<engine::AudioSource>(app, handles, p);
            if (p.ends_with(".png")) loaded<engine::Image>(app, handles, p);
            if (p.ends_with(".json")) loaded<Json>(app, handles, p);
        }
        const auto& server = app.world().resource<engine::AssetServer>();
        auto done = [&] {
            return std::all_of(handles.begin(), handles.end(),
                               [&](const auto& h) { return server.load_state(h) != engine::LoadState::Loading; });
        };
        while (!done()) {  // frames as a windowed client would run them, leaving the cores to the loaders
            app.update_secs(1.0 / 240.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const auto failed = std::count_if(handles.begin(), handles.end(), [&](const auto& h) {
            return server.load_state(h) != engine::LoadState::Loaded;
        });
        if (failed > 0) {
            state.SkipWithError((std::to_string(failed) + " assets failed to load").c_str());
            return;
        }
    }
    state.counters["files"] = static_cast<double>(paths.size());
}

void BM_LoadPackFromFolder(benchmark::State& state) {
    load_pack(state, false);
}
void BM_LoadPackFromZip(benchmark::State& state) {
    load_pack(state, true);
}

// Argument: loader threads (8 is the client's setting; 1 shows the total decoding work).
BENCHMARK(BM_LoadPackFromFolder)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Real time is needed because the main thread mostly sleeps while the loader threads work; its CPU
// time would hide the cost.
BENCHMARK(BM_LoadPackFromZip)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

namespace {

// The long pole of a pack load: decoding its largest image on one thread.
void BM_DecodeLargestImage(benchmark::State& state) {
    const auto root = pack_folder() / "textures";
    std::filesystem::path largest;
    std::uintmax_t size = 0;
    if (std::filesystem::is_directory(root)) {
        for (const auto& e : std::filesystem::directory_iterator(root)) {
            if (e.path().extension() == ".png" && e.file_size() > size) size = e.file_size(), largest = e.path();
        }
    }
    if (largest.empty()) {
        state.SkipWithError("no asset pack (run scripts/make-assets)");
        return;
    }
    engine::FileAssetReader reader(root);
    auto bytes = std::get<0>(reader.read(largest.filename().string()));
    for (auto _ : state) benchmark::DoNotOptimize(engine::decode_image(bytes));
    state.SetLabel(largest.filename().string());
}
BENCHMARK(BM_DecodeLargestImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
