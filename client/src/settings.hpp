#pragma once
// The user's audio volumes and the per-user settings file that stores them.

#include <filesystem>
#include <optional>
#include <string>

namespace client::settings {

// The two channel volumes, each 0.0 to 1.0.
struct Settings {
    float music = 1.0f;
    float effects = 1.0f;
    bool operator==(const Settings&) const = default;
};

// A failed file-system operation, with its text.
struct IoError {
    std::string message;
};

// KELVA_SETTINGS_FILE when set and not empty; else $HOME/Library/Application Support/Kelva/
// settings.yml when HOME is set and not empty; else nothing.
std::optional<std::filesystem::path> settings_file_path();

// The settings-file text: "audio:\n  music: M\n  effects: E\n", each volume with two decimals.
std::string settings_text(const Settings& settings);

// Writes the settings file, creating its missing parent folders. Returns the failure, if any
// ("no config folder for the user found" when there is no path).
std::optional<IoError> save_settings(const Settings& settings);

}  // namespace client::settings
