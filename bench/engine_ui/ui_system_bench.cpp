// The UI layout system over the 2,201-node tree in a headless app: a full pass (layout, results and
// draw list), a frame with nothing changed, and a whole frame drawn on an offscreen GL window.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

// Times the ui_layout system and whole frames inside a real App instead of calling the layout
// function alone. make_app builds the App, a scene is spawned, and one update runs before timing
// so that first-frame work is left out. The layout benchmarks then call ui_layout by hand through
// run_system with a SystemState of their own, and decide by what they mark as changed how much
// work it finds. The drawing benchmark steps the complete App.
Entity spawn_tree(World& w) {
    Node root;
    root.width = percent(100);
    root.height = percent(100);
    root.flex_direction = FlexDirection::Column;
    root.overflow = Overflow::scroll_y();
    const Entity r = w.spawn(root, ScrollPosition{});
    for (int i = 0; i < 200; ++i) {
        Node row;
        row.padding = UiRect::all(px(4));
        row.margin = UiRect::vertical(px(2));
        row.flex_shrink = 0;
        // Rows and cells carry a background, and cells a border colour and rounded corners too, so
        // the pass has draw items to produce as well as boxes to place.
        const Entity re = w.spawn(row, BackgroundColor{Color::linear(0.1f, 0.1f, 0.1f)});
        w.set_parent(re, r);
        for (int j = 0; j < 10; ++j) {
            Node cell;
            cell.width = px(40);
            cell.height = px(20);
            cell.margin = UiRect::all(px(3));
            cell.padding = UiRect::all(px(2));
            const Entity c = w.spawn(cell, BackgroundColor{Color::linear(0.2f, 0.4f, 0.8f)},
                                     BorderColor::all(Color::white()), BorderRadius::all(px(4)));
            w.set_parent(c, re);
        }
    }
    return r;
}

std::unique_ptr<App> make_app(std::shared_ptr<WindowBackend> backend) {
    auto app = std::make_unique<App>();
    WindowPlugin wp;
    wp.backend = backend;
    wp.primary_window.resolution.scale_factor_override = 1.0f;
    app->add_plugin(std::move(wp));
    app->add_plugin(RenderPlugin{});
    app->add_plugin(UiPlugin{});
    return app;
}

void BM_UiSystemFullPass(benchmark::State& state) {
    auto app = make_app(headless_window_backend());
    World& w = app->world();
    const Entity root = spawn_tree(w);
    app->update_secs(1.0 / 60.0);
    detail::SystemState sys;
    sys.name = "bench_ui_layout";
    for (auto _ : state) {
        w.increment_change_tick();
        w.get_mut<Node>(root).set_changed();
        run_system(w, sys, ui_layout);
    }
    state.counters["items"] = static_cast<double>(w.resource<UiDrawList>().items.size());
}
BENCHMARK(BM_UiSystemFullPass)->Unit(benchmark::kMicrosecond);

void BM_UiSystemUnchanged(benchmark::State& state) {
    auto app = make_app(headless_window_backend());
    World& w = app->world();
    spawn_tree(w);
    app->update_secs(1.0 / 60.0);
    detail::SystemState sys;
    sys.name = "bench_ui_layout";
    run_system(w, sys, ui_layout);
    for (auto _ : state) run_system(w, sys, ui_layout);
}
BENCHMARK(BM_UiSystemUnchanged)->Unit(benchmark::kMicrosecond);

// The in-game team list: a grid of 50 rows x 7 text cells whose texts are rewritten (unchanged)
// every frame, which makes every frame a full pass with text measuring.
void BM_UiTeamListRewrite(benchmark::State& state) {
    auto app = make_app(headless_window_backend());
    World& w = app->world();
    std::ifstream in(KELVA_BENCH_FONT, std::ios::binary);
    auto made = Font::from_bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (!std::holds_alternative<Font>(made)) {
        state.SkipWithError("no font");
        return;
    }
    w.insert_resource(DefaultFont{w.resource_mut<Assets<Font>>()->add(std::move(std::get<Font>(made)))});
    Node rows;
    rows.display = Display::Grid;
    rows.width = px(672);
    rows.height = px(272);
    rows.overflow = Overflow::scroll_y();
    rows.column_gap = px(10);
    rows.grid_template_columns = {GridTrack::fixed(52), GridTrack::fixed(44), GridTrack::fixed(100), GridTrack::flex(1),
                                  GridTrack::fixed(56), GridTrack::fixed(62), GridTrack::fixed(90)};
    const Entity grid = w.spawn(rows, ScrollPosition{});
    std::vector<Entity> cells;
    for (int r = 0; r < 50; ++r)
        for (int c = 0; c < 7; ++c) {
            const Entity e = w.spawn(Node{}, Text{"Lt. Commander"}, TextFont{Handle<Font>{}, 14.0f});
            w.set_parent(e, grid);
            cells.push_back(e);
        }
    app->update_secs(1.0 / 60.0);
    detail::SystemState sys;
    sys.name = "bench_ui_layout";
    run_system(w, sys, ui_layout);
    for (auto _ : state) {
        w.increment_change_tick();
        for (Entity e : cells) w.get_mut<Text>(e)->text = "Lt. Commander";
        run_system(w, sys, ui_layout);
    }
}
BENCHMARK(BM_UiTeamListRewrite)->Unit(benchmark::kMicrosecond);

// A whole frame on an offscreen GL window with nothing changed: the cost of drawing the tree.
void BM_UiDrawFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto app = make_app(sdl_window_backend());
    World& w = app->world();
    if (!w.resource<RenderState>().backend->draws()) {
        state.SkipWithError("no GL backend");
        return;
    }
    w.spawn(Camera{}, Transform{});
    spawn_tree(w);
    app->update_secs(1.0 / 60.0);
    for (auto _ : state) app->update_secs(1.0 / 60.0);
}
BENCHMARK(BM_UiDrawFrame)->Unit(benchmark::kMillisecond);

}  // namespace
