// Checks the generated asset pack against the paths the client loads: every file is present in
// the folder and in the zip archive, and decodes with the engine's image, font and MP3 readers.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/zip/zip_archive.hpp"

namespace {

namespace fs = std::filesystem;

// Both locations are compile-time macros, so pointing the test at another pack means rebuilding
// it.
const fs::path kRoot = KELVA_ASSET_ROOT;
const fs::path kZip = KELVA_ASSET_ZIP;

const std::vector<std::string> kFonts = {
    "fonts/Orbitron-VariableFont_wght.ttf",
    "fonts/Roboto-Light.ttf",
    "fonts/Roboto-Medium.ttf",
};

const std::vector<std::string> kMusic = {
    "audio/SilentHorizons_v1.2.1.mp3", "audio/EndlessVoyage_v2.2.mp3", "audio/CelestialDriftv2.1.mp3",
    "audio/EtherealVoid_v2.2.mp3",     "audio/CelestialDriftv3.mp3",   "audio/GalacticConquest_v2.2.2.mp3",
    "audio/BeyondTheStarsv2.1.mp3",
};

const std::vector<std::string> kEffects = {
    "audio/DroneAlert2.mp3",         "audio/UI_Quirky21.mp3",          "audio/Laser-Ricochet3.mp3",
    "audio/Laser-Shot-3.mp3",        "audio/Explosion2.mp3",           "audio/Shield_up.mp3",
    "audio/Shield_down.mp3",         "audio/Ship_engine.mp3",          "audio/Space_ship_explosion.mp3",
    "audio/Space_ship_cloak_on.mp3", "audio/Space_ship_cloak_off.mp3",
};

// Factions and classes are joined into file names such as "textures/human_sc.png", so the spelling
// must match the files: "glies" here, although the planet texture is "planet_gliese.png". The
// order of kClasses matters too, because the size test compares each class with the one before it.
const std::vector<std::string> kFactions = {"human", "glies", "trappist", "wasp", "pirate"};
const std::vector<std::string> kClasses = {"sc", "ds", "cs", "as", "bs", "sb"};

struct TextureCase {
    std::string path;
    std::uint32_t width, height;
};

// Every texture with the size the client's layouts and scale factors assume.
std::vector<TextureCase> texture_cases() {
    std::vector<TextureCase> cases = {
        {"textures/nebula.png", 4096, 4096},
        {"textures/armies.png", 256, 256},
        {"textures/fuelstation.png", 256, 256},
        {"textures/repair.png", 256, 256},
        {"textures/team1_image.png", 512, 512},
        {"textures/team2_image.png", 512, 512},
        {"textures/team3_image.png", 512, 512},
        {"textures/team4_image.png", 512, 512},
        {"textures/planet_desert.png", 512, 512},
        {"textures/planet_earth.png", 512, 512},
        {"textures/planet_gas.png", 512, 512},
        {"textures/planet_gliese.png", 512, 512},
        {"textures/planet_ice.png", 512, 512},
        {"textures/planet_jungle.png", 512, 512},
        {"textures/planet_lava.png", 512, 512},
        {"textures/planet_rock.png", 512, 512},
        {"textures/planet_toxic.png", 512, 512},
        {"textures/planet_trappist.png", 512, 512},
        {"textures/planet_wasp.png", 512, 512},
        {"textures/torpedo_sheet.png", 30 * 64, 64},
        {"textures/ship_explosion_sheet.png", 7 * 512, 7 * 512},
    };
    const std::map<std::string, std::uint32_t> side = {{"sc", 512}, {"ds", 544}, {"cs", 576},
                                                       {"as", 608}, {"bs", 640}, {"sb", 704}};
    for (const auto& f : kFactions)
        for (const auto& c : kClasses) cases.push_back({"textures/" + f + "_" + c + ".png", side.at(c), side.at(c)});
    return cases;
}

std::vector<std::string> all_paths() {
    std::vector<std::string> paths = kFonts;
    paths.insert(paths.end(), kMusic.begin(), kMusic.end());
    paths.insert(paths.end(), kEffects.begin(), kEffects.end());
    for (const auto& t : texture_cases()) paths.push_back(t.path);
    paths.push_back("themes/default.json");
    return paths;
}

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

engine::Image load_image(const std::string& path) {
    auto bytes = read_file(kRoot / path);
    auto result = engine::decode_image(bytes);
    if (auto* err = std::get_if<engine::ImageError>(&result)) {
        ADD_FAILURE() << path << ": " << err->reason;
        return {};
    }
    return std::get<engine::Image>(std::move(result));
}

// Bounding box of the pixels with alpha above a threshold: {min_x, min_y, max_x, max_y}.
std::array<int, 4> opaque_box(const engine::Image& img, std::uint32_t x0, std::uint32_t w, std::uint8_t alpha) {
    std::array<int, 4> box = {1 << 30, 1 << 30, -1, -1};
    for (std::uint32_t y = 0; y < img.height(); ++y)
        for (std::uint32_t x = x0; x < x0 + w; ++x)
            if (img.pixel(x, y)[3] > alpha) {
                box[0] = std::min<int>(box[0], static_cast<int>(x - x0));
                box[1] = std::min<int>(box[1], static_cast<int>(y));
                box[2] = std::max<int>(box[2], static_cast<int>(x - x0));
                box[3] = std::max<int>(box[3], static_cast<int>(y));
            }
    return box;
}

TEST(AssetPack, EveryPathIsInTheFolderAndTheZipWithTheSameBytes) {
    const auto paths = all_paths();
    ASSERT_EQ(paths.size(), 73u);
    auto archive = engine::zip::ZipArchive::open(kZip);
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        ASSERT_TRUE(fs::is_regular_file(kRoot / p));
        auto entry = archive.value().read("assets/" + p);
        ASSERT_TRUE(entry.ok()) << entry.error().message;
        EXPECT_EQ(entry.value(), read_file(kRoot / p));
        EXPECT_EQ(archive.value().find(p), nullptr) << "entries live under assets/ only";
    }
}

TEST(AssetPack, ZipDeflatesEntriesAndStoresOneWithZstandard) {
    auto archive = engine::zip::ZipArchive::open(kZip);
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    int zstd = 0;
    for (const auto& e : archive.value().entries()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.name.rfind("assets/", 0), 0u);
        EXPECT_FALSE(e.encrypted());
        if (e.method == engine::zip::method::zstd)
            ++zstd;
        else
            EXPECT_EQ(e.method, engine::zip::method::deflate);
    }
    EXPECT_EQ(zstd, 1);
}

TEST(AssetPack, TexturesDecodeAtTheirExpectedSizes) {
    for (const auto& t : texture_cases()) {
        SCOPED_TRACE(t.path);
        auto img = load_image(t.path);
        EXPECT_EQ(img.width(), t.width);
        EXPECT_EQ(img.height(), t.height);
    }
}

// The row filter bytes of a non-interlaced 8-bit RGB or RGBA PNG, or nothing when it is another kind.
std::optional<std::vector<std::uint8_t>> row_filters(const std::string& bytes) {
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{static_cast<std::uint8_t>(bytes[at])} << 24 |
               std::uint32_t{static_cast<std::uint8_t>(bytes[at + 1])} << 16 |
               std::uint32_t{static_cast<std::uint8_t>(bytes[at + 2])} << 8 |
               std::uint32_t{static_cast<std::uint8_t>(bytes[at + 3])};
    };
    std::uint32_t width = 0, height = 0, channels = 0;
    std::string idat;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::uint32_t length = be32(at);
        const std::string kind = bytes.substr(at + 4, 4);
        if (kind == "IHDR") {
            width = be32(at + 8);
            height = be32(at + 12);
            const auto depth = bytes[at + 16], colour = bytes[at + 17], interlace = bytes[at + 20];
            if (depth != 8 || interlace != 0 || (colour != 2 && colour != 6)) return std::nullopt;
            channels = colour == 6 ? 4 : 3;
        } else if (kind == "IDAT") {
            idat += bytes.substr(at + 8, length);
        }
        at += 12 + std::size_t{length};
    }
    const std::size_t stride = std::size_t{width} * channels + 1;
    std::vector<std::uint8_t> raw(stride * height);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        size != raw.size())
        return std::nullopt;
    std::vector<std::uint8_t> filters(height);
    for (std::uint32_t y = 0; y < height; ++y) filters[y] = raw[y * stride];
    return filters;
}

// The engine's decoder (its fast path takes these pictures) gives exactly what a reference
// decoder gives, for the big sheets, the opaque nebula and sprites of each kind.
TEST(AssetPack, TexturesDecodeToTheReferenceDecodersPixels) {
    for (const char* path : {"textures/ship_explosion_sheet.png", "textures/nebula.png", "textures/torpedo_sheet.png",
                             "textures/planet_gas.png", "textures/pirate_sb.png", "textures/team3_image.png"}) {
        SCOPED_TRACE(path);
        const auto bytes = read_file(kRoot / path);
        int w = 0, h = 0, n = 0;
        stbi_uc* reference = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
        ASSERT_NE(reference, nullptr);
        const auto img = load_image(path);
        ASSERT_EQ(img.width(), static_cast<std::uint32_t>(w));
        ASSERT_EQ(img.height(), static_cast<std::uint32_t>(h));
        EXPECT_EQ(std::memcmp(img.pixels().data(), reference, img.pixels().size()), 0);
        stbi_image_free(reference);
    }
}

// Average and Paeth rows are the slow ones to undo: the two big sheets would take about half as
// long again to decode. Every texture uses only None, Sub and Up.
TEST(AssetPack, TexturesUseOnlyTheFastRowFilters) {
    for (const auto& t : texture_cases()) {
        SCOPED_TRACE(t.path);
        std::ifstream in(kRoot / t.path, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const auto filters = row_filters(bytes);
        ASSERT_TRUE(filters.has_value()) << "an 8-bit RGB or RGBA picture";
        ASSERT_EQ(filters->size(), t.height);
        for (std::size_t y = 0; y < filters->size(); ++y) ASSERT_LE((*filters)[y], 2u) << "row " << y;
    }
}

TEST(AssetPack, SpritesHaveTransparentCornersAndTheNebulaIsOpaque) {
    std::vector<std::string> sprites = {"textures/armies.png", "textures/fuelstation.png", "textures/repair.png"};
    for (int i = 1; i <= 4; ++i) sprites.push_back("textures/team" + std::to_string(i) + "_image.png");
    for (const auto* kind :
         {"desert", "earth", "gas", "gliese", "ice", "jungle", "lava", "rock", "toxic", "trappist", "wasp"})
        sprites.push_back(std::string("textures/planet_") + kind + ".png");
    for (const auto& f : kFactions)
        for (const auto& c : kClasses) sprites.push_back("textures/" + f + "_" + c + ".png");
    for (const auto& path : sprites) {
        SCOPED_TRACE(path);
        auto img = load_image(path);
        if (img.empty()) continue;
        const std::uint32_t w = img.width() - 1, h = img.height() - 1;
        for (auto [x, y] : {std::pair{0u, 0u}, {w, 0u}, {0u, h}, {w, h}}) EXPECT_EQ(img.pixel(x, y)[3], 0);
        EXPECT_EQ(img.pixel(img.width() / 2, img.height() / 2)[3], 255) << "the subject fills the centre";
    }
    auto nebula = load_image("textures/nebula.png");
    for (std::uint32_t y = 0; y < nebula.height(); y += 509)
        for (std::uint32_t x = 0; x < nebula.width(); x += 509) ASSERT_EQ(nebula.pixel(x, y)[3], 255);
}

TEST(AssetPack, LargerShipClassesAreLargerAndNosesPointUp) {
    for (const auto& f : kFactions) {
        int last_area = 0;
        for (const auto& c : kClasses) {
            SCOPED_TRACE(f + "_" + c);
            auto img = load_image("textures/" + f + "_" + c + ".png");
            if (img.empty()) continue;
            auto box = opaque_box(img, 0, img.width(), 128);
            int area = 0;
            for (std::uint32_t y = 0; y < img.height(); ++y)
                for (std::uint32_t x = 0; x < img.width(); ++x) area += img.pixel(x, y)[3] > 128;
            EXPECT_GT(area, last_area * 11 / 10) << "each class at least a tenth larger than the one before";
            last_area = area;
            if (c == "sb") continue;
            // Nose up: the top-most solid pixels sit near the vertical centre line.
            const int top = box[1];
            bool centred = false;
            for (std::uint32_t x = img.width() * 2 / 5; x < img.width() * 3 / 5; ++x)
                for (int y = top; y < top + 12; ++y)
                    if (img.pixel(x, static_cast<std::uint32_t>(y))[3] > 128) centred = true;
            EXPECT_TRUE(centred);
        }
    }
}

TEST(AssetPack, SheetCellsHoldTheirAnimation) {
    auto torpedo = load_image("textures/torpedo_sheet.png");
    for (std::uint32_t cell = 0; cell < 30; ++cell) {
        SCOPED_TRACE("torpedo cell " + std::to_string(cell));
        if (cell < 20) {
            EXPECT_GT(torpedo.pixel(cell * 64 + 32, 32)[3], 200) << "a flying torpedo shows its core";
        }
        for (std::uint32_t i = 0; i < 64; ++i) {
            ASSERT_EQ(torpedo.pixel(cell * 64 + i, 0)[3], 0) << "bleeds over its top edge";
            ASSERT_EQ(torpedo.pixel(cell * 64, i)[3], 0) << "bleeds over its left edge";
            ASSERT_EQ(torpedo.pixel(cell * 64 + 63, i)[3], 0) << "bleeds over its right edge";
        }
    }
    auto explosion = load_image("textures/ship_explosion_sheet.png");
    auto visible = [&](std::uint32_t cell) {
        const std::uint32_t cx = (cell % 7) * 512, cy = (cell / 7) * 512;
        int n = 0;
        for (std::uint32_t y = cy; y < cy + 512; y += 4)
            for (std::uint32_t x = cx; x < cx + 512; x += 4) n += explosion.pixel(x, y)[3] > 64;
        return n;
    };
    EXPECT_GT(visible(0), 50);
    EXPECT_GT(visible(14), visible(0)) << "the fireball grows";
    EXPECT_LT(visible(48), visible(14)) << "and fades out by the last cell";
    for (std::uint32_t cell = 0; cell < 49; ++cell) {
        const std::uint32_t cx = (cell % 7) * 512, cy = (cell / 7) * 512;
        for (std::uint32_t i = 0; i < 512; i += 8) {
            ASSERT_EQ(explosion.pixel(cx + i, cy)[3], 0) << "cell " << cell << " bleeds over its top edge";
            ASSERT_EQ(explosion.pixel(cx, cy + i)[3], 0) << "cell " << cell << " bleeds over its left edge";
        }
    }
}

double seconds_of(const std::string& path, bool* stereo_differs = nullptr) {
    auto src = engine::AudioSource::from_mp3(read_file(kRoot / path));
    if (auto* err = std::get_if<std::string>(&src)) {
        ADD_FAILURE() << path << ": " << *err;
        return 0;
    }
    auto decoder = std::get<engine::AudioSource>(src).open_decoder();
    std::vector<float> buf(8192);
    std::size_t frames = 0;
    for (std::size_t n; (n = decoder->read(buf)) > 0;) {
        frames += n;
        if (stereo_differs)
            for (std::size_t i = 0; i < n; ++i) *stereo_differs |= buf[2 * i] != buf[2 * i + 1];
    }
    return static_cast<double>(frames) / decoder->sample_rate();
}

TEST(AssetPack, SoundsDecodeWithPlausibleDurations) {
    for (const auto& p : kMusic) {
        SCOPED_TRACE(p);
        bool stereo = false;
        const double s = seconds_of(p, &stereo);
        EXPECT_GE(s, 20.0);
        EXPECT_LE(s, 90.0);
        EXPECT_TRUE(stereo) << "music is mixed in stereo";
    }
    for (const auto& p : kEffects) {
        SCOPED_TRACE(p);
        const double s = seconds_of(p);
        EXPECT_GT(s, 0.05);
        EXPECT_LE(s, 5.0);
    }
}

TEST(AssetPack, FontsLoadAndCoverLatinText) {
    for (const auto& p : kFonts) {
        SCOPED_TRACE(p);
        auto font = engine::Font::from_bytes(read_file(kRoot / p));
        if (auto* err = std::get_if<engine::FontError>(&font)) {
            ADD_FAILURE() << err->reason;
            continue;
        }
        const auto& f = std::get<engine::Font>(font);
        for (char32_t c : std::u32string_view(U"Loading...Az09*"))
            EXPECT_NE(f.glyph_index(c), 0u) << static_cast<char>(c);
        EXPECT_TRUE(fs::is_regular_file(kRoot / (p.substr(0, p.size() - 4) + ".LICENSE.txt"))) << "licence beside it";
    }
}

// Relative luminance of an sRGB colour given as "#rrggbb" (alpha ignored).
double luminance(const std::string& hex) {
    auto channel = [&](int i) {
        const double c = std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(0) + 0.7152 * channel(1) + 0.0722 * channel(2);
}

double contrast(const std::string& a, const std::string& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(AssetPack, ThemeHasTheFifteenColoursAndReadableText) {
    const auto text = read_file(kRoot / "themes/default.json");
    const auto theme = nlohmann::json::parse(text.begin(), text.end());
    const std::vector<std::string> fields = {"perf_indicator_color",
                                             "focus_color",
                                             "background_color",
                                             "text_color",
                                             "text_box_background_color",
                                             "button_pressed_color",
                                             "button_border_color",
                                             "hover_background_color",
                                             "team1_color",
                                             "team2_color",
                                             "team3_color",
                                             "team4_color",
                                             "neutral_color",
                                             "unknown_color",
                                             "error_color"};
    ASSERT_TRUE(theme.is_object());
    EXPECT_EQ(theme.size(), fields.size());
    for (const auto& f : fields) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(theme.contains(f) && theme[f].is_string());
        const std::string v = theme[f];
        ASSERT_TRUE(v.size() == 7 || v.size() == 9);
        EXPECT_EQ(v[0], '#');
        EXPECT_EQ(v.find_first_not_of("0123456789abcdefABCDEF", 1), std::string::npos);
    }
    const std::string bg = theme["background_color"];
    const struct {
        std::string colour, ground;
        double min;
    } pairs[] = {
        {theme["text_color"], bg, 7.0},
        {theme["text_color"], theme["text_box_background_color"], 7.0},
        {theme["text_color"], theme["hover_background_color"], 4.5},
        {theme["text_color"], theme["button_pressed_color"], 4.5},
        {theme["error_color"], theme["text_box_background_color"], 4.5},
        {theme["perf_indicator_color"], bg, 4.5},
        {theme["focus_color"], bg, 4.5},
        {theme["team1_color"], bg, 4.5},
        {theme["team2_color"], bg, 4.5},
        {theme["team3_color"], bg, 4.5},
        {theme["team4_color"], bg, 4.5},
        {theme["neutral_color"], bg, 4.5},
        {theme["unknown_color"], bg, 4.5},
    };
    for (const auto& p : pairs) EXPECT_GE(contrast(p.colour, p.ground), p.min) << p.colour << " on " << p.ground;
}

}  // namespace
