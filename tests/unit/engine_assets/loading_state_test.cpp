#include "engine/assets/loading_state.hpp"

#include <gtest/gtest.h>

#include "asset_test_support.hpp"
#include "engine/core/log.hpp"

namespace {

using asset_test::Gate;
using asset_test::LoaderLog;
using asset_test::step_until;
using asset_test::Text;
using engine::App;
using engine::AssetServer;
using engine::Handle;
using engine::LoadingState;
using engine::UntypedHandle;
using engine::World;

enum class Phase { LoadingA, LoadingB, Ready, Broken };

struct FirstTexts {
    Handle<Text> one, two;
};
struct SecondTexts {
    Handle<Text> three;
};

Handle<Text> load(World& w, const std::string& path) {
    return w.resource_mut<AssetServer>().bypass_change_detection().load<Text>(w, path);
}

// A collection of the given paths: start requests them, build asks again for the same paths.
template <class C>
LoadingState<Phase>::StartFn start_of(std::vector<std::string> paths) {
    return [paths](World& w) {
        std::vector<UntypedHandle> out;
        for (const auto& p : paths) out.push_back(load(w, p));
        return out;
    };
}

class LoadingStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("one.txt", "1");
        folder_.write("two.txt", "2");
        folder_.write("slow.txt", "wait");
        folder_.write("corrupt.txt", "corrupt");
        app_.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = folder_.path(), .default_reader = {}, .loader_threads = 2}));
        engine::register_asset_loader<Text>(app_, {"txt"},
                                            asset_test::text_loader(gate_, std::make_shared<LoaderLog>()));
        app_.init_state(Phase::LoadingA);
    }
    void TearDown() override { gate_->open(); }

    // LoadingA: FirstTexts (one, two) and SecondTexts (third), then Ready.
    void add_state(const std::string& third, std::optional<Phase> failure = std::nullopt) {
        auto state = LoadingState(Phase::LoadingA).continue_to_state(Phase::Ready);
        if (failure) state.on_failure_continue_to(*failure);
        state.load_collection<FirstTexts>(start_of<FirstTexts>({"one.txt", "two.txt"}), [this](World& w) {
            build_order_.push_back("first");
            return FirstTexts{load(w, "one.txt"), load(w, "two.txt")};
        });
        state.load_collection<SecondTexts>(start_of<SecondTexts>({third}), [this, third](World& w) {
            build_order_.push_back("second");
            return SecondTexts{load(w, third)};
        });
        engine::add_loading_state(app_, std::move(state));
    }
    Phase phase() const { return app_.world().resource<engine::State<Phase>>().current; }

    test_support::TempDir folder_;
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
    std::vector<std::string> build_order_;
    App app_;
};

TEST_F(LoadingStateTest, MovesOnOnlyWhenBothCollectionsAreLoaded) {
    add_state("slow.txt");
    // Only the held load is left; a few frames more give the state every chance to move on.
    ASSERT_TRUE(step_until(app_, [&] { return app_.world().resource<AssetServer>().pending() == 1; }));
    for (int i = 0; i < 5; ++i) app_.update_secs(1.0 / 60.0);
    EXPECT_EQ(phase(), Phase::LoadingA);  // first collection loaded long ago, second still waiting
    EXPECT_FALSE(app_.world().has_resource<FirstTexts>());
    EXPECT_FALSE(app_.world().has_resource<SecondTexts>());
    gate_->open();
    ASSERT_TRUE(step_until(app_, [&] { return phase() == Phase::Ready; }));
    EXPECT_EQ(build_order_, (std::vector<std::string>{"first", "second"}));
    const auto& first = app_.world().resource<FirstTexts>();
    const auto& texts = app_.world().resource<engine::Assets<Text>>();
    EXPECT_EQ(texts.get(first.one)->value, "1");
    EXPECT_EQ(texts.get(first.two)->value, "2");
    EXPECT_EQ(texts.get(app_.world().resource<SecondTexts>().three)->value, "wait");
}

TEST_F(LoadingStateTest, ResourcesExistWhenTheNextStateIsEntered) {
    add_state("two.txt");
    bool seen = false;
    app_.on_enter(Phase::Ready, [&](engine::SystemContext& cx) {
        seen = cx.has_resource<FirstTexts>() && cx.has_resource<SecondTexts>();
    });
    ASSERT_TRUE(step_until(app_, [&] { return phase() == Phase::Ready; }));
    EXPECT_TRUE(seen);
}

TEST_F(LoadingStateTest, FailedAssetHoldsTheStateWithoutAFailureState) {
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"missing.txt", R"(Failed to load asset "missing.txt": path not found: missing.txt)"},
        {"corrupt.txt", R"(Failed to load asset "corrupt.txt": corrupt text)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        App app;
        app.add_plugin(engine::AssetPlugin(
            engine::AssetSettings{.file_path = folder_.path(), .default_reader = {}, .loader_threads = 2}));
        engine::register_asset_loader<Text>(app, {"txt"},
                                            asset_test::text_loader(gate_, std::make_shared<LoaderLog>()));
        app.init_state(Phase::LoadingA);
        engine::add_loading_state(app, LoadingState(Phase::LoadingA)
                                           .continue_to_state(Phase::Ready)
                                           .load_collection<SecondTexts>(start_of<SecondTexts>({"one.txt", c.file}),
                                                                         [](World&) { return SecondTexts{}; }));
        engine::log::Capture capture;
        ASSERT_TRUE(step_until(app, [&] { return capture.contains(c.line); }));
        for (int i = 0; i < 30; ++i) app.update_secs(1.0 / 60.0);
        EXPECT_EQ(app.world().resource<engine::State<Phase>>().current, Phase::LoadingA);
        EXPECT_FALSE(app.world().has_resource<SecondTexts>());
    }
}

TEST_F(LoadingStateTest, FailedAssetGoesToTheFailureStateWhenOneIsSet) {
    add_state("missing.txt", Phase::Broken);
    ASSERT_TRUE(step_until(app_, [&] { return phase() == Phase::Broken; }));
    EXPECT_FALSE(app_.world().has_resource<FirstTexts>());
    EXPECT_TRUE(build_order_.empty());
}

TEST_F(LoadingStateTest, ChainedLoadingStatesEachLoadTheirOwnCollections) {
    engine::add_loading_state(
        app_, LoadingState(Phase::LoadingA)
                  .continue_to_state(Phase::LoadingB)
                  .load_collection<FirstTexts>(start_of<FirstTexts>({"one.txt", "two.txt"}), [](World& w) {
                      return FirstTexts{load(w, "one.txt"), load(w, "two.txt")};
                  }));
    engine::add_loading_state(
        app_, LoadingState(Phase::LoadingB)
                  .continue_to_state(Phase::Ready)
                  .load_collection<SecondTexts>(start_of<SecondTexts>({"slow.txt"}),
                                                [](World& w) { return SecondTexts{load(w, "slow.txt")}; }));
    ASSERT_TRUE(step_until(app_, [&] { return phase() == Phase::LoadingB; }));
    EXPECT_TRUE(app_.world().has_resource<FirstTexts>());
    for (int i = 0; i < 10; ++i) app_.update_secs(1.0 / 60.0);
    EXPECT_EQ(phase(), Phase::LoadingB);
    gate_->open();
    ASSERT_TRUE(step_until(app_, [&] { return phase() == Phase::Ready; }));
    EXPECT_TRUE(app_.world().has_resource<SecondTexts>());
}

}  // namespace
