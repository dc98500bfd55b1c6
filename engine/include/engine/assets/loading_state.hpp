#pragma once
// Loading states: a state of a state machine S that loads asset collections while it is active.
// Entering it starts every collection's loads; once every handle of every collection is loaded,
// each collection is built and inserted as a resource (in declaration order) and the next state
// is requested. A failed asset sends the machine to the failure state when one is set; without
// one the state keeps waiting (the failure has been logged by the asset server).
//
//   add_loading_state(app, LoadingState(GameState::Loading)
//                              .continue_to_state(GameState::Menu)
//                              .load_collection<Fonts>(Fonts::load, create_fonts));

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_server.hpp"
#include "engine/core/app.hpp"
#include "engine/core/commands.hpp"
#include "engine/core/state.hpp"
#include "engine/core/system.hpp"

namespace engine {

template <class S>
class LoadingState {
public:
    // Starts the loads of one collection: asks the asset server for its files, returns the handles.
    using StartFn = std::function<std::vector<UntypedHandle>(World&)>;

    explicit LoadingState(S state) : state_(state) {}

    // The state requested once every collection is built.
    LoadingState& continue_to_state(S next) {
        next_ = next;
        return *this;
    }
    // The state requested when an asset of a collection fails.
    LoadingState& on_failure_continue_to(S failure) {
        failure_ = failure;
        return *this;
    }
    // Adds collection C: `start` requests its files; `build` makes the resource C from the world
    // once they are all loaded.
    template <class C>
    LoadingState& load_collection(StartFn start, std::function<C(World&)> build) {
        collections_.push_back(Collection{
            std::move(start), [build = std::move(build)](World& w) { Commands(w).insert_resource(build(w)); }});
        return *this;
    }

    S state() const { return state_; }

private:
    template <class T>
    friend void add_loading_state(App& app, LoadingState<T> loading);
    struct Collection {
        StartFn start;
        std::function<void(World&)> build_and_insert;
    };
    S state_;
    std::optional<S> next_;
    std::optional<S> failure_;
    std::vector<Collection> collections_;
};

namespace detail {
// The handles a loading state of S waits for (a resource while such a state is active).
template <class S>
struct LoadingProgress {
    S state;
    std::vector<UntypedHandle> handles;
    bool done = false;
};
}  // namespace detail

// Registers the loading state's enter action, its progress check (pre-update phase, while the
// state is active) and its leave action.
template <class S>
void add_loading_state(App& app, LoadingState<S> loading) {
    auto config = std::make_shared<const LoadingState<S>>(std::move(loading));
    const S state = config->state_;
    app.on_enter(
        state,
        [config](SystemContext& cx) {
            detail::LoadingProgress<S> progress{config->state_, {}, false};
            for (const auto& c : config->collections_) {
                auto handles = c.start(cx.world());
                progress.handles.insert(progress.handles.end(), handles.begin(), handles.end());
            }
            cx.world().insert_resource(std::move(progress));
        },
        "start_loading_state");
    app.add_system(
           Phase::PreUpdate,
           [config](SystemContext& cx) {
               auto progress = cx.get_resource_mut<detail::LoadingProgress<S>>();
               const auto* server = cx.get_resource<AssetServer>();
               if (!progress || !server || progress.read().done || !(progress.read().state == config->state_)) return;
               bool all_loaded = true, failed = false;
               for (const auto& h : progress.read().handles) {
                   LoadState st = server->load_state(h);
                   failed = failed || st == LoadState::Failed;
                   all_loaded = all_loaded && st == LoadState::Loaded;
               }
               if (failed && config->failure_) {
                   progress.bypass_change_detection().done = true;
                   set_next_state(cx.world(), *config->failure_);
                   return;
               }
               if (!all_loaded) return;
               progress.bypass_change_detection().done = true;
               for (const auto& c : config->collections_) c.build_and_insert(cx.world());
               if (config->next_) set_next_state(cx.world(), *config->next_);
           },
           "check_loading_state")
        .run_if(in_state(state));
    app.on_exit(
        state, [](SystemContext& cx) { cx.commands().template remove_resource<detail::LoadingProgress<S>>(); },
        "end_loading_state");
}

}  // namespace engine
