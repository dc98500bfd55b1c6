/*
 * Exercises the asset store and the log capture. Handles share ownership of a store entry while
 * plain ids do not, so the tests keep an id, drop the handles, free unused entries and look the id
 * up again. The logging test changes the global level while a capture is active and then puts it
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core.hpp"

using namespace engine;

TEST(Assets, HandlesShareEntriesAndUnreferencedEntriesAreFreed) {
    Assets<std::string> store;
    Handle<std::string> a = store.add("one");
    Handle<std::string> copy = a;
    Handle<std::string> b = store.add("two");
    EXPECT_NE(a.id(), b.id());
    EXPECT_EQ(a, copy);
    EXPECT_EQ(*store.get(copy), "one");
    *store.get_mut(a) = "uno";
    EXPECT_EQ(*store.get(copy), "uno");
    EXPECT_EQ(store.size(), 2u);

    // A plain number does not keep the entry alive, so it can be used to check the entry after the
    // handles are gone.
    std::uint64_t id_a = a.id();
    a = {};
    EXPECT_EQ(store.free_unused(), 0u);  // `copy` still holds it
    EXPECT_EQ(store.handle(id_a), copy);
    copy = {};
    // The join makes sure the handle has been dropped before free_unused counts, so both entries
    // go in one call.
    std::thread([h = std::move(b)]() mutable { h = {}; }).join();  // dropped on another thread
    EXPECT_EQ(store.free_unused(), 2u);
    EXPECT_EQ(store.size(), 0u);
    // An id whose entry was freed gives null and an empty handle rather than failing.
    EXPECT_EQ(store.get(id_a), nullptr);
    EXPECT_FALSE(store.handle(id_a));

    Handle<std::string> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(store.get(empty), nullptr);
    EXPECT_FALSE(store.insert(empty, "x"));
}

TEST(Assets, ReservedHandleIsFilledLaterAndRemoveKeepsTheHandle) {
    Assets<int> store;
    // The handle is valid before there is a value, so it can be given out while get still returns
    // null.
    Handle<int> h = store.reserve();
    EXPECT_EQ(store.get(h), nullptr);
    EXPECT_TRUE(store.insert(h, 5));
    EXPECT_EQ(*store.get(h), 5);
    EXPECT_EQ(store.remove(h), 5);
    EXPECT_FALSE(store.contains(h));
    // A handle tests true for naming an entry, whether or not that entry holds a value.
    EXPECT_TRUE(h);
}

TEST(Assets, AppFreesUnusedEntriesInLastPhase) {
    App app;
    add_assets<int>(app);
    Handle<int> h = app.world().resource_mut<Assets<int>>()->add(1);
    std::uint64_t id = h.id();
    app.update(std::chrono::milliseconds(1));
    EXPECT_NE(app.world().resource<Assets<int>>().get(id), nullptr);
    // Dropping the last handle frees nothing by itself; the entry goes during the next update.
    h = {};
    app.update(std::chrono::milliseconds(1));
    EXPECT_EQ(app.world().resource<Assets<int>>().get(id), nullptr);
}

TEST(Logging, CaptureSeesLinesAtOrAboveTheLevelDefaultInfo) {
    EXPECT_EQ(log::level(), log::Level::Info);
    log::Capture capture;
    log::trace("t {}", 1);
    log::debug("d {}", 2);
    log::info("Game state timer, switching to {}", "ShipSelection");
    log::warn("w");
    log::error("e {}", 5);
    auto r = capture.records();
    // Five lines were logged, but trace and debug lie below Info and are not recorded.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(capture.contains(log::Level::Info, "Game state timer, switching to ShipSelection"));
    EXPECT_TRUE(capture.contains(log::Level::Warn, "w"));
    EXPECT_TRUE(capture.contains("e 5"));
    EXPECT_FALSE(capture.contains("d 2"));
    EXPECT_TRUE(capture.contains_fragment("switching"));

    log::set_level(log::Level::Trace);
    log::debug("d {}", 3);
    // The level is shared by the whole process, so it is restored for tests that expect the
    // default.
    log::set_level(log::Level::Info);
    EXPECT_TRUE(capture.contains(log::Level::Debug, "d 3"));
    capture.clear();
    EXPECT_TRUE(capture.records().empty());
    EXPECT_EQ(log::level_name(log::Level::Warn), "warn");
}
