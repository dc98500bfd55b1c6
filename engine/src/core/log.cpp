#include "engine/core/log.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <mutex>

namespace engine::log {

namespace detail {

// Shared by a Capture and the hub, with its own mutex so that one thread can query records while
// others log.
struct CaptureBuffer {
    mutable std::mutex mutex;
    std::vector<Record> records;
};

namespace {

Level from_spdlog(spdlog::level::level_enum l) {
    switch (l) {
        case spdlog::level::trace:
            return Level::Trace;
        case spdlog::level::debug:
            return Level::Debug;
        case spdlog::level::info:
            return Level::Info;
        case spdlog::level::warn:
            return Level::Warn;
        default:
            return Level::Error;
    }
}

spdlog::level::level_enum to_spdlog(Level l) {
    switch (l) {
        case Level::Trace:
            return spdlog::level::trace;
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

// Forwards every line to the live captures.
class CaptureHub final : public spdlog::sinks::base_sink<std::mutex> {
public:
    void attach(const std::shared_ptr<CaptureBuffer>& b) {
        // mutex_ belongs to base_sink, which holds it around sink_it_, so the list cannot change
        // while a line is being delivered.
        std::lock_guard lock(mutex_);
        buffers_.push_back(b);
    }
    void detach(const std::shared_ptr<CaptureBuffer>& b) {
        std::lock_guard lock(mutex_);
        std::erase(buffers_, b);
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Runs with mutex_ already held, so it must not lock it again. The payload is a view into
        // memory spdlog owns, so the text is copied. It is the bare message, without the time and
        // level that the pattern adds on the console.
        Record r{from_spdlog(msg.level), std::string(msg.payload.data(), msg.payload.size())};
        for (auto& b : buffers_) {
            std::lock_guard lock(b->mutex);
            b->records.push_back(r);
        }
    }
    void flush_() override {}

private:
    std::vector<std::shared_ptr<CaptureBuffer>> buffers_;
};

struct EngineLogger {
    std::shared_ptr<CaptureHub> hub = std::make_shared<CaptureHub>();
    std::shared_ptr<spdlog::logger> logger;
    EngineLogger() {
        auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        logger = std::make_shared<spdlog::logger>("kelva", spdlog::sinks_init_list{console, hub});
        logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%l%$ %v", spdlog::pattern_time_type::utc);
        logger->set_level(spdlog::level::info);
    }
};

// The one engine logger, made on first use.
EngineLogger& engine_logger() {
    // Initialisation of a function-local static is thread-safe, so the first log call may come
    // from any thread.
    static EngineLogger instance;
    return instance;
}

}  // namespace
}  // namespace detail

spdlog::logger& logger() {
    return *detail::engine_logger().logger;
}

void set_level(Level l) {
    logger().set_level(detail::to_spdlog(l));
}

Level level() {
    return detail::from_spdlog(logger().level());
}

std::string_view level_name(Level l) {
    switch (l) {
        case Level::Trace:
            return "trace";
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warn";
        case Level::Error:
            return "error";
    }
    return "info";
}

Capture::Capture() : buffer_(std::make_shared<detail::CaptureBuffer>()) {
    detail::engine_logger().hub->attach(buffer_);
}

Capture::~Capture() {
    detail::engine_logger().hub->detach(buffer_);
}

// Returns a copy, which stays valid while other threads go on logging.
std::vector<Record> Capture::records() const {
    std::lock_guard lock(buffer_->mutex);
    return buffer_->records;
}

bool Capture::contains(std::string_view text) const {
    return count(text) > 0;
}

// Compares the whole text, unlike contains_fragment, which accepts a match anywhere in it.
bool Capture::contains(Level l, std::string_view text) const {
    std::lock_guard lock(buffer_->mutex);
    return std::any_of(buffer_->records.begin(), buffer_->records.end(),
                       [&](const Record& r) { return r.level == l && r.text == text; });
}

std::size_t Capture::count(std::string_view text) const {
    std::lock_guard lock(buffer_->mutex);
    return static_cast<std::size_t>(std::count_if(buffer_->records.begin(), buffer_->records.end(),
                                                  [&](const Record& r) { return r.text == text; }));
}

bool Capture::contains_fragment(std::string_view fragment) const {
    std::lock_guard lock(buffer_->mutex);
    // An empty fragment is found in every text, so it matches as soon as one record exists.
    return std::any_of(buffer_->records.begin(), buffer_->records.end(),
                       [&](const Record& r) { return r.text.find(fragment) != std::string::npos; });
}

void Capture::clear() {
    std::lock_guard lock(buffer_->mutex);
    buffer_->records.clear();
}

}  // namespace engine::log
