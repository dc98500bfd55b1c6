#include "settings.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace client::settings {

namespace {

std::optional<std::string> non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

std::optional<std::filesystem::path> settings_file_path() {
    if (auto file = non_empty_env("KELVA_SETTINGS_FILE")) return std::filesystem::path(*file);
    if (auto home = non_empty_env("HOME")) {
        return std::filesystem::path(*home) / "Library/Application Support/Kelva" / "settings.yml";
    }
    return std::nullopt;
}

std::string settings_text(const Settings& settings) {
    return fmt::format("audio:\n  music: {:.2f}\n  effects: {:.2f}\n", settings.music, settings.effects);
}

std::optional<IoError> save_settings(const Settings& settings) {
    auto path = settings_file_path();
    if (!path) return IoError{"no config folder for the user found"};

    if (path->has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path->parent_path(), ec);
        if (ec) return IoError{ec.message()};
    }

    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return IoError{std::strerror(errno)};
    const std::string text = settings_text(settings);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            return IoError{std::strerror(err)};
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) return IoError{std::strerror(errno)};
    return std::nullopt;
}

}  // namespace client::settings
