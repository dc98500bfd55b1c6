#pragma once
// Shared pieces of the asset tests: a text asset with a loader, a gate that holds loads on the
// loader threads until the test opens it, and a way to step frames until the loads are done.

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
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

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

// Steps frames of 1/60 s until `done` holds; false when the wait runs out (with a short pause per
// frame, so loader threads get to run).
inline bool step_until(engine::App& app, const std::function<bool()>& done) {
    return test_support::wait_until([&] {
        if (done()) return true;
        app.update_secs(1.0 / 60.0);
        return false;
    });
}

}  // namespace asset_test
