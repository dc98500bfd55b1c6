#include "engine/assets/asset_server.hpp"

#include <gtest/gtest.h>

#include "asset_test_support.hpp"
#include "engine/core/log.hpp"

namespace {

using asset_test::Gate;
using asset_test::LoaderLog;
using asset_test::step_until;
using asset_test::Text;
using engine::App;
using engine::Assets;
using engine::AssetServer;
using engine::Handle;
using engine::LoadState;

class AssetServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("a.txt", "alpha");
        folder_.write("b.txt", "beta");
        folder_.write("corrupt.txt", "corrupt");
        folder_.write("slow.txt", "wait for it");
        folder_.write("notes.md", "no loader for this");
        folder_.write("upper.TXT", "shouting");
        folder_.write("dir/c.txt", "gamma");
        app_.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = folder_.path(), .default_reader = {}, .loader_threads = 2}));
        engine::register_asset_loader<Text>(app_, {"txt"}, asset_test::text_loader(gate_, log_));
    }
    void TearDown() override { gate_->open(); }

    Handle<Text> load(const std::string& path) {
        return app_.world().resource_mut<AssetServer>().bypass_change_detection().load<Text>(app_.world(), path);
    }
    LoadState state(const Handle<Text>& h) { return app_.world().resource<AssetServer>().load_state(h); }
    const Text* get(const Handle<Text>& h) { return app_.world().resource<Assets<Text>>().get(h); }

    test_support::TempDir folder_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::shared_ptr<LoaderLog> log_ = std::make_shared<LoaderLog>();
    App app_;
};

TEST_F(AssetServerTest, SamePathGivesSameHandleAndLoadsOnce) {
    Handle<Text> a = load("a.txt");
    Handle<Text> again = load("a.txt");
    Handle<Text> b = load("b.txt");
    EXPECT_EQ(a, again);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(state(a), LoadState::Loading);
    ASSERT_TRUE(step_until(app_, [&] { return state(a) == LoadState::Loaded && state(b) == LoadState::Loaded; }));
    EXPECT_EQ(load("a.txt"), a);
    ASSERT_NE(get(a), nullptr);
    EXPECT_EQ(get(a)->value, "alpha");
    EXPECT_EQ(get(b)->value, "beta");
    EXPECT_EQ(log_->calls, 2);
    EXPECT_EQ(app_.world().resource<AssetServer>().path(b), "b.txt");
    EXPECT_EQ(app_.world().resource<AssetServer>().load_state(Handle<Text>{}), LoadState::NotLoaded);
}

TEST_F(AssetServerTest, FailuresAreReportedWithPathAndReason) {
    struct Case {
        std::string path;
        std::string line;
    };
    const Case cases[] = {
        {"missing.txt", R"(Failed to load asset "missing.txt": path not found: missing.txt)"},
        {"corrupt.txt", R"(Failed to load asset "corrupt.txt": corrupt text)"},
        {"notes.md", R"(Failed to load asset "notes.md": no loader for the file extension)"},
        {"../a.txt", R"(Failed to load asset "../a.txt": path not found: ../a.txt)"},
    };
    engine::log::Capture capture;
    std::vector<Handle<Text>> handles;
    for (const auto& c : cases) handles.push_back(load(c.path));
    ASSERT_TRUE(step_until(app_, [&] {
        return std::all_of(handles.begin(), handles.end(),
                           [&](const auto& h) { return state(h) == LoadState::Failed; });
    }));
    for (std::size_t i = 0; i < handles.size(); ++i) {
        EXPECT_TRUE(capture.contains(engine::log::Level::Error, cases[i].line)) << cases[i].line;
        EXPECT_EQ(get(handles[i]), nullptr);
    }
    for (int i = 0; i < 5; ++i) app_.update_secs(1.0 / 60.0);
    EXPECT_EQ(capture.count(cases[0].line), 1u);  // logged once, not every frame
}

TEST_F(AssetServerTest, ExtensionsMatchCaseInsensitivelyAndInFolders) {
    Handle<Text> upper = load("upper.TXT");
    Handle<Text> nested = load("dir/c.txt");
    ASSERT_TRUE(
        step_until(app_, [&] { return state(upper) == LoadState::Loaded && state(nested) == LoadState::Loaded; }));
    EXPECT_EQ(get(upper)->value, "shouting");
    EXPECT_EQ(get(nested)->value, "gamma");
}

TEST_F(AssetServerTest, LoadsRunOnLoaderThreadsWhileFramesGoOn) {
    Handle<Text> slow = load("slow.txt");
    for (int i = 0; i < 20; ++i) {
        app_.update_secs(1.0 / 60.0);  // would hang here if the load ran in the frame
        EXPECT_EQ(state(slow), LoadState::Loading);
    }
    gate_->open();
    ASSERT_TRUE(step_until(app_, [&] { return state(slow) == LoadState::Loaded; }));
    std::lock_guard lock(log_->m);
    EXPECT_EQ(log_->threads.count(std::this_thread::get_id()), 0u);
}

TEST_F(AssetServerTest, DroppedHandlesFreeTheAssetAndTheNextRequestLoadsAgain) {
    std::uint64_t first_id = 0;
    {
        Handle<Text> a = load("a.txt");
        first_id = a.id();
        ASSERT_TRUE(step_until(app_, [&] { return state(a) == LoadState::Loaded; }));
    }
    app_.update_secs(1.0 / 60.0);  // the store frees unused entries in the last phase
    EXPECT_EQ(app_.world().resource<Assets<Text>>().size(), 0u);
    Handle<Text> again = load("a.txt");
    EXPECT_NE(again.id(), first_id);
    EXPECT_EQ(state(again), LoadState::Loading);
    ASSERT_TRUE(step_until(app_, [&] { return state(again) == LoadState::Loaded; }));
    EXPECT_EQ(get(again)->value, "alpha");
    EXPECT_EQ(log_->calls, 2);
}

TEST_F(AssetServerTest, LoadersRegisteredWhileLoadsRunLeaveThemIntact) {
    // Loader threads look loaders up while the game registers more (and replaces "txt").
    std::vector<Handle<Text>> handles;
    for (int i = 0; i < 12; ++i) {
        folder_.write("many/" + std::to_string(i) + ".txt", i % 2 ? "nap" : "alpha");
        handles.push_back(load("many/" + std::to_string(i) + ".txt"));
    }
    for (int i = 0; i < 40; ++i) {
        const std::string ext = i % 4 == 0 ? "txt" : "ext" + std::to_string(i);
        engine::register_asset_loader<Text>(app_, {ext}, asset_test::text_loader(gate_, log_));
    }
    ASSERT_TRUE(step_until(app_, [&] {
        return std::all_of(handles.begin(), handles.end(),
                           [&](const auto& h) { return state(h) == LoadState::Loaded; });
    }));
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(get(handles[i])->value, i % 2 ? "nap" : "alpha");
}

TEST(AssetServer, ShutdownFinishesRunningLoadsAndDropsQueuedOnes) {
    test_support::TempDir folder;
    for (int i = 0; i < 40; ++i) folder.write("nap" + std::to_string(i) + ".txt", "nap");
    auto log = std::make_shared<LoaderLog>();
    {
        App app;
        app.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = folder.path(), .default_reader = {}, .loader_threads = 1}));
        engine::register_asset_loader<Text>(app, {"txt"}, asset_test::text_loader(std::make_shared<Gate>(), log));
        std::vector<Handle<Text>> handles;
        for (int i = 0; i < 40; ++i) {
            handles.push_back(app.world().resource_mut<AssetServer>().bypass_change_detection().load<Text>(
                app.world(), "nap" + std::to_string(i) + ".txt"));
        }
        app.update_secs(1.0 / 60.0);
    }
    std::lock_guard lock(log->m);
    EXPECT_LE(log->calls, 2);  // the load under way, and at most one started just before the stop
}

// A source of the game's own: an in-memory reader installed through the factory.
class MemoryReader final : public engine::AssetReader {
public:
    using Bytes = engine::AssetReaderResult<std::vector<std::uint8_t>>;
    Bytes read(const std::string& path) override {
        if (path == "only.txt") return std::vector<std::uint8_t>{'m', 'e', 'm'};
        return engine::AssetReaderError::not_found("mem/" + path);
    }
    Bytes read_meta(const std::string& path) override { return engine::AssetReaderError::not_found(path); }
    engine::AssetReaderResult<std::vector<std::string>> read_directory(const std::string&) override {
        return engine::AssetReaderError::io("no directories");
    }
    engine::AssetReaderResult<bool> is_directory(const std::string&) override { return false; }
};

TEST(AssetPlugin, DefaultReaderFactoryReplacesTheFolderSource) {
    App app;
    int factory_calls = 0;
    app.add_plugin(
        engine::AssetPlugin(engine::AssetSettings{.file_path = "unused",
                                                  .default_reader = [&]() -> std::unique_ptr<engine::AssetReader> {
                                                      ++factory_calls;
                                                      return std::make_unique<MemoryReader>();
                                                  },
                                                  .loader_threads = 1}));
    engine::register_asset_loader<Text>(
        app, {"txt"}, asset_test::text_loader(std::make_shared<Gate>(), std::make_shared<LoaderLog>()));
    engine::log::Capture capture;
    auto& server = app.world().resource_mut<AssetServer>().bypass_change_detection();
    Handle<Text> only = server.load<Text>(app.world(), "only.txt");
    Handle<Text> other = server.load<Text>(app.world(), "other.txt");
    const auto& s = app.world().resource<AssetServer>();
    ASSERT_TRUE(step_until(
        app, [&] { return s.load_state(only) == LoadState::Loaded && s.load_state(other) == LoadState::Failed; }));
    EXPECT_EQ(app.world().resource<Assets<Text>>().get(only)->value, "mem");
    EXPECT_TRUE(capture.contains(R"(Failed to load asset "other.txt": path not found: mem/other.txt)"));
    EXPECT_EQ(factory_calls, 1);
}

}  // namespace
