#pragma once
// The engine logger (spdlog) with five levels, default info, and a capture for tests.

#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Trace, Debug, Info, Warn, Error };

// The one engine logger; created on first use at level info, writing to standard error.
spdlog::logger& logger();
// Sets the lowest level that is written.
void set_level(Level level);
// The lowest level that is written.
Level level();
// Name of a level: "trace", "debug", "info", "warn", "error".
std::string_view level_name(Level level);

template <class... A>
void trace(spdlog::format_string_t<A...> f, A&&... a) {
    logger().trace(f, std::forward<A>(a)...);
}
template <class... A>
void debug(spdlog::format_string_t<A...> f, A&&... a) {
    logger().debug(f, std::forward<A>(a)...);
}
template <class... A>
void info(spdlog::format_string_t<A...> f, A&&... a) {
    logger().info(f, std::forward<A>(a)...);
}
template <class... A>
void warn(spdlog::format_string_t<A...> f, A&&... a) {
    logger().warn(f, std::forward<A>(a)...);
}
template <class... A>
void error(spdlog::format_string_t<A...> f, A&&... a) {
    logger().error(f, std::forward<A>(a)...);
}

// One written log line.
struct Record {
    Level level;
    std::string text;
};

namespace detail {
struct CaptureBuffer;
}

// Records every line written (at or above the current level) while it lives; thread-safe.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Lines recorded so far, in order.
    std::vector<Record> records() const;
    // True if a recorded line equals `text`.
    bool contains(std::string_view text) const;
    // True if a recorded line at `level` equals `text`.
    bool contains(Level level, std::string_view text) const;
    // Number of recorded lines equal to `text`.
    std::size_t count(std::string_view text) const;
    // True if a recorded line contains `fragment`.
    bool contains_fragment(std::string_view fragment) const;
    // Forgets the recorded lines.
    void clear();

private:
    std::shared_ptr<detail::CaptureBuffer> buffer_;
};

}  // namespace engine::log
