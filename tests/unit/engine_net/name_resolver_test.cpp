// Lookups run off the frame: a slow resolver never holds a frame up, and answers arrive as messages.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"
#include "engine/net/resolve_plugin.hpp"

namespace {

using namespace engine;
using namespace engine::net;
using namespace std::chrono_literals;

// A resolver that blocks every lookup until released.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    int calls = 0;
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    ResolveResult wait(std::string_view host, std::uint16_t port) {
        std::unique_lock lock(mutex);
        ++calls;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        if (host == "nowhere.invalid") return std::string("Name or service not known");
        return std::vector<SocketAddress>{*SocketAddress::parse("127.0.0.1", port)};
    }
};

struct Answers {
    std::vector<NameLookupAnswer> seen;
};

TEST(NameResolverTest, ASlowLookupDoesNotStallFramesAndAnswersByMessage) {
    auto gate = std::make_shared<Gate>();
    App app;
    app.add_plugin(NameResolverPlugin([gate](std::string_view h, std::uint16_t p) { return gate->wait(h, p); }));
    app.insert_resource(Answers{});
    app.add_system(
        Phase::FixedUpdate,
        [](SystemContext& cx) {
            for (const NameLookupAnswer& a : cx.read<NameLookupAnswer>()) cx.resource_mut<Answers>()->seen.push_back(a);
        },
        "record_answers");
    auto& resolver = app.world().resource_mut<NameResolver>().bypass_change_detection();
    const LookupId good = resolver.lookup("game.example", 4433);
    const LookupId bad = resolver.lookup("nowhere.invalid", 4433);
    EXPECT_NE(good, bad);

    // Both lookups are running and blocked; frames still step at once, and no answer appears.
    {
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->cv.wait_for(lock, 5s, [&] { return gate->calls == 2; }));
    }
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) app.update_secs(1.0 / 60.0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    EXPECT_TRUE(app.world().resource<Answers>().seen.empty());
    EXPECT_EQ(app.world().resource<NameResolver>().pending(), 2u);

    gate->release();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (app.world().resource<Answers>().seen.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        app.update_secs(1.0 / 60.0);
        std::this_thread::sleep_for(1ms);
    }
    const auto& seen = app.world().resource<Answers>().seen;
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& a : seen) {
        EXPECT_EQ(a.port, 4433);
        if (a.id == good) {
            EXPECT_EQ(a.host, "game.example");
            ASSERT_TRUE(std::holds_alternative<std::vector<SocketAddress>>(a.result));
            EXPECT_EQ(std::get<std::vector<SocketAddress>>(a.result).front().to_string(), "127.0.0.1:4433");
        } else {
            EXPECT_EQ(a.id, bad);
            EXPECT_EQ(std::get<std::string>(a.result), "Name or service not known");
        }
    }
    EXPECT_EQ(app.world().resource<NameResolver>().pending(), 0u);
}

TEST(NameResolverTest, DestroyingTheResolverDuringALookupNeitherBlocksNorCrashes) {
    auto gate = std::make_shared<Gate>();
    {
        NameResolver resolver([gate](std::string_view h, std::uint16_t p) { return gate->wait(h, p); });
        resolver.lookup("game.example", 1);
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->cv.wait_for(lock, 5s, [&] { return gate->calls == 1; }));
    }
    gate->release();  // the orphaned lookup finishes into its own inbox
    NameResolver real;
    real.lookup("127.0.0.1", 9);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::vector<NameLookupAnswer> got;
    while (got.empty() && std::chrono::steady_clock::now() < deadline) {
        got = real.poll();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::get<std::vector<SocketAddress>>(got[0].result).front().to_string(), "127.0.0.1:9");
}

}  // namespace
