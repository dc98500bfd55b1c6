#pragma once
// Shared pieces of the asset tests: a text asset with a loader, a gate that holds loads on the
// loader threads until the test opens it, and an app with the asset plugin over a temp folder.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "engine/assets/asset_plugin.hpp"
#include "engine/core/app.hpp"

namespace asset_test {

struct Text {
    std::string value;
};

// Loads whose file content starts with "wait" block until open() is called.
class Gate {
public:
    void pass() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(m_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

// What the loaders saw (shared with loader threads).
struct LoaderLog {
    std::mutex m;
    std::set<std::thread::id> threads;
    int calls = 0;
};

// Text loader: content "corrupt" fails with "corrupt text"; content starting with "wait" waits
// for the gate; "nap" sleeps 20 ms; records the calling thread.
inline engine::AssetLoadFn<Text> text_loader(std::shared_ptr<Gate> gate, std::shared_ptr<LoaderLog> log) {
    return [gate, log](std::vector<std::uint8_t> bytes, const std::string&) -> std::variant<Text, std::string> {
        {
            std::lock_guard lock(log->m);
            log->threads.insert(std::this_thread::get_id());
            ++log->calls;
        }
        std::string s(bytes.begin(), bytes.end());
        if (s.rfind("wait", 0) == 0) gate->pass();
        if (s == "nap") std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (s == "corrupt") return std::string("corrupt text");
        return Text{s};
    };
}

class TempFolder {
public:
    TempFolder() {
        root_ =
            std::filesystem::temp_directory_path() / ("kelva_assets_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() { std::filesystem::remove_all(root_); }
    void write(const std::string& rel, const std::string& content) const {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << content;
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// Steps frames of 1/60 s until `done` holds; false after `max_frames` (with a short sleep per
// frame, so loader threads get to run).
inline bool step_until(engine::App& app, const std::function<bool()>& done, int max_frames = 500) {
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        app.update_secs(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace asset_test
