#include "settings.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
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

std::optional<IoError> errno_error(int err) {
    return IoError{std::strerror(err)};
}

// Writes all of `text` to `fd` through `write`, retrying short and interrupted writes.
std::optional<IoError> write_all(int fd, const std::string& text, const WriteFunction& write) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return errno_error(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    return std::nullopt;
}

// Flushes the folder holding `file`, so that a rename in it survives a power loss.
void sync_folder_of(const std::filesystem::path& file) {
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Replaces `path` by a file holding `text`: written to a temporary file in the same folder (named
// after the file and this process), flushed, then renamed over `path`. On failure the temporary
// file is removed and `path` is untouched.
std::optional<IoError> replace_file(const std::filesystem::path& path, const std::string& text,
                                    const WriteFunction& write) {
    auto temporary = path;
    temporary += fmt::format(".{}.tmp", ::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_error(errno);
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

    auto error = write_all(fd, text, write);
    if (!error && ::fsync(fd) != 0) error = errno_error(errno);
    if (::close(fd) != 0 && !error) error = errno_error(errno);
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno_error(errno);
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder_of(path);
    return std::nullopt;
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

std::optional<IoError> save_settings(const Settings& settings, const WriteFunction& write) {
    auto path = settings_file_path();
    if (!path) return IoError{"no config folder for the user found"};

    if (path->has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path->parent_path(), ec);
        if (ec) return IoError{ec.message()};
    }
    // A symbolic link stays in place: the file it points at is the one replaced.
    std::error_code ec;
    if (std::filesystem::is_symlink(*path, ec)) {
        auto target = std::filesystem::weakly_canonical(*path, ec);
        if (ec) return IoError{ec.message()};
        path = std::move(target);
    }
    return replace_file(*path, settings_text(settings), write ? write : WriteFunction(::write));
}

}  // namespace client::settings
