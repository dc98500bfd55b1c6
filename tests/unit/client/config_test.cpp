// Layered configuration, audio volumes, asset format and the per-user settings file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cfg.hpp"
#include "resources.hpp"
#include "settings.hpp"
#include "support/temp_dir.hpp"

namespace {

using client::ConfigError;
using client::cfg::LayeredConfig;
using client::cfg::LoadedConfiguration;
using client::resources::AssetsFormat;
using test_support::TempDir;

// Loads configuration from built-in text, an optional config file, the per-user settings file and
// environment variables, and checks which source wins, how bad values are treated and how volumes
// are saved again. The fixture clears the variables and places HOME in a temporary folder, so a
// result depends on neither the user's own settings nor an earlier test. Tests write YAML or set
// variables, load, and compare the values or the returned ConfigError. Environment and working
// directory belong to the whole process, so a test that changes the directory puts it back before
// its assertions.
extern "C" char** environ;

// Clears every KELVA_* variable and points HOME into a fresh folder.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> names;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            std::string lower = name;
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.rfind("kelva", 0) == 0) names.push_back(name);
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        ::setenv("HOME", (dir.path() / "home").c_str(), 1);
    }

    std::filesystem::path default_settings_file() const {
        return dir.path() / "home/Library/Application Support/Kelva/settings.yml";
    }

    LoadedConfiguration load(std::optional<std::filesystem::path> path = std::nullopt) {
        auto result = client::cfg::load_configuration(path);
        if (auto* e = std::get_if<ConfigError>(&result)) {
            ADD_FAILURE() << "unexpected " << e->debug_string();
            return {};
        }
        return std::get<LoadedConfiguration>(result);
    }

    ConfigError load_error(std::optional<std::filesystem::path> path) {
        auto result = client::cfg::load_configuration(path);
        EXPECT_TRUE(std::holds_alternative<ConfigError>(result));
        if (auto* e = std::get_if<ConfigError>(&result)) return *e;
        return ConfigError::read_config();
    }

    TempDir dir;
};

TEST_F(ConfigTest, BuiltInValuesWhenNothingElseIsGiven) {
    const auto loaded = load();
    EXPECT_EQ(loaded.application.lobby_base_url, "https://lobby.kelva.net");
    EXPECT_EQ(loaded.application.assets_path, "./assets");
    EXPECT_EQ(loaded.application.assets_format, AssetsFormat::Folder);
    EXPECT_EQ(loaded.settings, (client::settings::Settings{1.0f, 1.0f}));
}

TEST_F(ConfigTest, BuiltInTextIsTwelveLinesWithTheBaseUrlQuoted) {
    const std::string text = client::cfg::builtin_configuration_text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text.find("lobby:\n  base_url: \"https://lobby.kelva.net\"\nassets:\n  path: ./assets\n"
                        "  format: folder\n  #path: assets.zip\n  #format: zip\n"),
              std::string::npos);
    EXPECT_NE(text.find("\naudio:\n  music: 1.0\n  effects: 1.0\n"), std::string::npos);
}

TEST_F(ConfigTest, SourcesOverrideEachOtherKeyByKey) {
    const auto config =
        dir.write("config.yml", "assets:\n  path: /opt/game/assets\naudio:\n  music: 0.1\n  effects: 0.3\n");
    dir.write("home/Library/Application Support/Kelva/settings.yml", "audio:\n  music: 0.80\n");

    // The settings file beats the config file; untouched keys keep the earlier value.
    auto loaded = load(config);
    EXPECT_FLOAT_EQ(loaded.settings.music, 0.80f);
    EXPECT_FLOAT_EQ(loaded.settings.effects, 0.3f);
    EXPECT_EQ(loaded.application.assets_path, "/opt/game/assets");
    EXPECT_EQ(loaded.application.assets_format, AssetsFormat::Folder);

    // The environment beats both; names match in any letter case.
    ::setenv("KELVA_AUDIO_MUSIC", "0.25", 1);
    ::setenv("kelva_assets_format", "ZIP", 1);
    ::setenv("Kelva_Assets_Path", "assets.zip", 1);
    loaded = load(config);
    EXPECT_FLOAT_EQ(loaded.settings.music, 0.25f);
    EXPECT_FLOAT_EQ(loaded.settings.effects, 0.3f);
    EXPECT_EQ(loaded.application.assets_format, AssetsFormat::Zip);
    EXPECT_EQ(loaded.application.assets_path, "assets.zip");
}

TEST_F(ConfigTest, BaseUrlCannotBeSetFromTheEnvironment) {
    ::setenv("KELVA_LOBBY_BASE_URL", "https://evil.example", 1);
    ::setenv("KELVA__ASSETS_PATH", "/empty/segment", 1);
    ::setenv("KELVA_", "x", 1);
    ::setenv("KELVAASSETS_PATH", "/no/separator", 1);
    const auto loaded = load();
    EXPECT_EQ(loaded.application.lobby_base_url, "https://lobby.kelva.net");
    EXPECT_EQ(loaded.application.assets_path, "./assets");
}

TEST_F(ConfigTest, VolumesAreClampedAndFallBackToOne) {
    struct Case {
        std::string yaml_value;
        float expected;
    } cases[] = {
        {"0.5", 0.5f},    {"7", 1.0f},    {"-1", 0.0f},    {"loud", 1.0f},  {"\"0.25\"", 0.25f},
        {"+0.75", 0.75f}, {".nan", 1.0f}, {"-.inf", 0.0f}, {"1e400", 1.0f}, {"[0.5]", 1.0f},
        {"{a: 1}", 1.0f}, {"~", 1.0f},    {"0x10", 1.0f},  {"0.5 ", 0.5f},
    };
    for (const auto& c : cases) {
        LayeredConfig config;
        ASSERT_FALSE(config.add_yaml("audio:\n  effects: " + c.yaml_value + "\n")) << c.yaml_value;
        const auto settings = client::cfg::read_audio_settings(config);
        EXPECT_FLOAT_EQ(settings.effects, c.expected) << c.yaml_value;
        EXPECT_FLOAT_EQ(settings.music, 1.0f) << "missing music reads as 1.0";
    }
}

TEST_F(ConfigTest, EnvironmentVolumeTextIsReadAsANumber) {
    ::setenv("KELVA_AUDIO_EFFECTS", "-3", 1);
    ::setenv("KELVA_AUDIO_MUSIC", "abc", 1);
    const auto loaded = load();
    EXPECT_FLOAT_EQ(loaded.settings.effects, 0.0f);
    EXPECT_FLOAT_EQ(loaded.settings.music, 1.0f);
}

TEST_F(ConfigTest, AssetsFormatParse) {
    struct Case {
        const char* text;
        std::optional<AssetsFormat::Value> expected;
    } cases[] = {
        {"folder", AssetsFormat::Folder},
        {"FOLDER", AssetsFormat::Folder},
        {"zip", AssetsFormat::Zip},
        {"Zip", AssetsFormat::Zip},
        {"ZIP", AssetsFormat::Zip},
        {" zip", std::nullopt},
        {"zip ", std::nullopt},
        {"", std::nullopt},
        {"tar", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = AssetsFormat::parse(c.text);
        if (c.expected) {
            ASSERT_TRUE(std::holds_alternative<AssetsFormat>(parsed)) << c.text;
            EXPECT_EQ(std::get<AssetsFormat>(parsed), *c.expected) << c.text;
        } else {
            ASSERT_TRUE(std::holds_alternative<ConfigError>(parsed)) << c.text;
            EXPECT_EQ(std::get<ConfigError>(parsed).debug_string(),
                      "ParseConfig(\"Possible asset format: Folder or Zip\")");
        }
    }
}

TEST_F(ConfigTest, UnusableRequiredKeysGiveTheirErrorInOrder) {
    struct Case {
        const char* yaml;
        const char* message;
    } cases[] = {
        {"lobby:\n  base_url: [1, 2]\n", "Could not parse lobby.base_url"},
        {"lobby: ~\n", "Could not parse lobby.base_url"},
        {"lobby:\n  base_url: ~\nassets:\n  path: ~\n", "Could not parse lobby.base_url"},
        {"assets:\n  path: ~\n", "Missing assets.path configuration"},
        {"assets:\n  path: {a: b}\n  format: tar\n", "Missing assets.path configuration"},
        {"assets:\n  format: {a: 1}\n", "Could not parse assets.format"},
        {"assets:\n  format: \" zip\"\n", "Possible asset format: Folder or Zip"},
        {"assets: 5\n", "Missing assets.path configuration"},
    };
    for (const auto& c : cases) {
        const auto path = dir.write("bad.yml", c.yaml);
        const auto error = load_error(path);
        EXPECT_EQ(error.kind(), ConfigError::Kind::ParseConfig) << c.yaml;
        EXPECT_EQ(error.message(), c.message) << c.yaml;
    }
}

TEST_F(ConfigTest, EmptyValuesAreAcceptedAsText) {
    const auto path = dir.write("empty.yml", "lobby:\n  base_url: \"\"\nassets:\n  path: \"\"\n");
    const auto loaded = load(path);
    EXPECT_EQ(loaded.application.lobby_base_url, "");
    EXPECT_EQ(loaded.application.assets_path, "");
}

TEST_F(ConfigTest, MissingConfigFileIsReadConfig) {
    const auto error = load_error(dir.path() / "nope.yml");
    EXPECT_EQ(error, ConfigError::read_config());
    EXPECT_EQ(error.debug_string(), "ReadConfig");
    EXPECT_EQ(ConfigError::parse_config("say \"hi\"\\").debug_string(), R"(ParseConfig("say \"hi\"\\"))");
}

TEST_F(ConfigTest, AnyExtensionIsReadAsYaml) {
    const auto path = dir.write("settings.conf", "assets:\n  format: zip\n");
    EXPECT_EQ(load(path).application.assets_format, AssetsFormat::Zip);
}

TEST_F(ConfigTest, EmptyConfigFileAddsNothing) {
    const auto path = dir.write("empty.yml", "");
    EXPECT_EQ(load(path).application.assets_path, "./assets");
}

using ConfigDeathTest = ConfigTest;

TEST_F(ConfigDeathTest, UnbuildableSourcesStopWithStatus101) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto directory = dir.path() / "a-folder";
    std::filesystem::create_directories(directory);
    EXPECT_EXIT(client::cfg::load_configuration(directory), ::testing::ExitedWithCode(101), "Failed to build settings");

    const auto malformed = dir.write("bad.yml", "audio: [\n  music: 0.5\n");
    EXPECT_EXIT(client::cfg::load_configuration(malformed), ::testing::ExitedWithCode(101), "Failed to build settings");

    const auto scalar_root = dir.write("scalar.yml", "just text\n");
    EXPECT_EXIT(client::cfg::load_configuration(scalar_root), ::testing::ExitedWithCode(101),
                "Failed to build settings");

    dir.write("home/Library/Application Support/Kelva/settings.yml", "audio: {music: [\n");
    EXPECT_EXIT(client::cfg::load_configuration(std::nullopt), ::testing::ExitedWithCode(101),
                "Failed to build settings");
}

TEST_F(ConfigTest, AliasBombIsRefused) {
    std::string yaml = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int i = 1; i < 8; ++i) {
        yaml += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [";
        for (int j = 0; j < 10; ++j) yaml += std::string(j ? ", " : "") + "*a" + std::to_string(i - 1);
        yaml += "]\n";
    }
    LayeredConfig config;
    EXPECT_TRUE(config.add_yaml(yaml).has_value());
}

TEST_F(ConfigTest, SettingsFilePath) {
    ::setenv("KELVA_SETTINGS_FILE", "/tmp/x/settings.yml", 1);
    EXPECT_EQ(client::settings::settings_file_path(), std::filesystem::path("/tmp/x/settings.yml"));
    ::setenv("KELVA_SETTINGS_FILE", "", 1);
    EXPECT_EQ(client::settings::settings_file_path(), default_settings_file());
    ::unsetenv("KELVA_SETTINGS_FILE");
    EXPECT_EQ(client::settings::settings_file_path(), default_settings_file());
    ::setenv("HOME", "", 1);
    EXPECT_EQ(client::settings::settings_file_path(), std::nullopt);
    ::unsetenv("HOME");
    EXPECT_EQ(client::settings::settings_file_path(), std::nullopt);
}

TEST_F(ConfigTest, SavedTextHasTwoDecimals) {
    struct Case {
        float music, effects;
        const char* text;
    } cases[] = {
        {0.333f, 1.0f, "audio:\n  music: 0.33\n  effects: 1.00\n"},
        {0.5f, 0.0f, "audio:\n  music: 0.50\n  effects: 0.00\n"},
        {0.125f, 0.996f, "audio:\n  music: 0.12\n  effects: 1.00\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(client::settings::settings_text({c.music, c.effects}), c.text);
    }
}

TEST_F(ConfigTest, SaveCreatesFoldersAndIsReadBackAtNextStart) {
    ASSERT_FALSE(client::settings::save_settings({0.333f, 0.8f}));
    EXPECT_EQ(test_support::read_file(default_settings_file()), "audio:\n  music: 0.33\n  effects: 0.80\n");
    const auto loaded = load();
    EXPECT_FLOAT_EQ(loaded.settings.music, 0.33f);
    EXPECT_FLOAT_EQ(loaded.settings.effects, 0.8f);
    // Truncates a longer earlier file.
    dir.write("home/Library/Application Support/Kelva/settings.yml", std::string(200, '#'));
    ASSERT_FALSE(client::settings::save_settings({1.0f, 1.0f}));
    EXPECT_EQ(test_support::read_file(default_settings_file()), "audio:\n  music: 1.00\n  effects: 1.00\n");
}

TEST_F(ConfigTest, SaveToABareRelativeNameWritesIntoTheWorkingDirectory) {
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    ::setenv("KELVA_SETTINGS_FILE", "settings.yml", 1);
    const auto error = client::settings::save_settings({0.5f, 0.5f});
    std::filesystem::current_path(old);
    ASSERT_FALSE(error);
    EXPECT_EQ(test_support::read_file(dir.path() / "settings.yml"), "audio:\n  music: 0.50\n  effects: 0.50\n");
}

TEST_F(ConfigTest, SaveFailuresAreReported) {
    ::unsetenv("HOME");
    auto error = client::settings::save_settings({0.5f, 0.5f});
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "no config folder for the user found");

    // A parent "folder" that is a file.
    const auto file = dir.write("plain", "x");
    ::setenv("KELVA_SETTINGS_FILE", (file / "settings.yml").c_str(), 1);
    error = client::settings::save_settings({0.5f, 0.5f});
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message.empty());

    // The target is a folder.
    std::filesystem::create_directories(dir.path() / "folder.yml");
    ::setenv("KELVA_SETTINGS_FILE", (dir.path() / "folder.yml").c_str(), 1);
    EXPECT_TRUE(client::settings::save_settings({0.5f, 0.5f}));
}

// Files in the folder of `file`, by name.
std::vector<std::string> folder_entries(const std::filesystem::path& file) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ConfigTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string old_text = "audio:\n  music: 0.25\n  effects: 0.75\n";
    struct Case {
        const char* name;
        std::size_t fail_after;  // bytes written before the failure
        int error;               // errno of the failing call; 0: the call writes nothing and reports no error
        const char* message;
    } cases[] = {
        {"disk full half-way", 16, ENOSPC, "No space left on device"},
        {"disk full at once", 0, ENOSPC, "No space left on device"},
        {"quota within the first word", 3, EDQUOT, "Disk quota exceeded"},
        {"nothing written", 5, 0, "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.write("home/Library/Application Support/Kelva/settings.yml", old_text);
        std::size_t written = 0;
        const auto failing = [&](int fd, const void* data, std::size_t size) -> ssize_t {
            if (written >= c.fail_after) {
                errno = c.error;
                return c.error == 0 ? 0 : -1;
            }
            const ssize_t n = ::write(fd, data, std::min(size, c.fail_after - written));
            if (n > 0) written += static_cast<std::size_t>(n);
            return n;
        };
        const auto error = client::settings::save_settings({0.5f, 0.5f}, failing);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->message, c.message);
        EXPECT_EQ(test_support::read_file(file), old_text);
        EXPECT_EQ(folder_entries(file), std::vector<std::string>{"settings.yml"});  // no temporary file left
        EXPECT_FLOAT_EQ(load().settings.music, 0.25f);
    }
}

TEST_F(ConfigTest, SaveCompletesShortAndInterruptedWrites) {
    bool interrupted = false;
    const auto trickle = [&](int fd, const void* data, std::size_t) -> ssize_t {
        interrupted = !interrupted;
        if (interrupted) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, 1);
    };
    ASSERT_FALSE(client::settings::save_settings({0.5f, 0.25f}, trickle));
    EXPECT_EQ(test_support::read_file(default_settings_file()), "audio:\n  music: 0.50\n  effects: 0.25\n");
    EXPECT_EQ(folder_entries(default_settings_file()), std::vector<std::string>{"settings.yml"});
}

TEST_F(ConfigTest, SaveReplacesTheFileALinkPointsAtAndKeepsItsPermissions) {
    const auto target = dir.write("kept/real.yml", "audio:\n  music: 0.10\n");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_directories(default_settings_file().parent_path());
    std::filesystem::create_symlink(target, default_settings_file());
    ASSERT_FALSE(client::settings::save_settings({0.5f, 0.5f}));
    EXPECT_TRUE(std::filesystem::is_symlink(default_settings_file()));
    EXPECT_EQ(test_support::read_file(target), "audio:\n  music: 0.50\n  effects: 0.50\n");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(folder_entries(target), std::vector<std::string>{"real.yml"});
}

TEST(ParseNumber, AcceptsNumberTextOnly) {
    EXPECT_EQ(client::cfg::parse_number("1"), 1.0);
    EXPECT_EQ(client::cfg::parse_number("-2.5e1"), -25.0);
    EXPECT_EQ(client::cfg::parse_number("+.5"), 0.5);
    EXPECT_TRUE(std::isinf(*client::cfg::parse_number("Infinity")));
    EXPECT_TRUE(std::isnan(*client::cfg::parse_number("NaN")));
    for (const char* bad : {"", "+", "--1", "+-1", "1.0.0", " 1", "1 ", "0x1", "e5", "one"}) {
        EXPECT_EQ(client::cfg::parse_number(bad), std::nullopt) << bad;
    }
}

}  // namespace
