#pragma once
// The user's audio volumes and the per-user settings file that stores them.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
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

// Writes part of a buffer to an open file, with the contract of ::write (bytes written, or -1 and
// errno). Saving goes through one so that a failure part-way can be injected.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Writes the settings file, creating its missing parent folders. The text goes to a temporary
// file beside it, is flushed to the disk and then renamed over the old file, so the file holds
// either the old or the new text whatever happens mid-write. Returns the failure, if any ("no
// config folder for the user found" when there is no path); the old file is then left as it was.
// `write` defaults to ::write.
std::optional<IoError> save_settings(const Settings& settings, const WriteFunction& write = {});

}  // namespace client::settings
