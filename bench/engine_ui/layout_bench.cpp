// Layout of a 2,201-node tree: a root column of 200 rows, each a row of 10 fixed-size children with
// margins and padding.

#include <benchmark/benchmark.h>

#include "engine/ui/layout.hpp"

namespace {

using namespace engine::ui;

// Builds a fixed flex tree and times compute_layout over the whole of it. The tree is made once
// and stays const, so each pass starts from the same input, and the output vector is reused
// between passes. Nodes are added parent first, because a child needs the index its parent's add
// returned.
LayoutTree make_tree() {
    LayoutTree t;
    Node root;
    root.width = percent(100);
    root.flex_direction = FlexDirection::Column;
    root.overflow = Overflow::scroll_y();
    const auto r = t.add(root);
    for (int i = 0; i < 200; ++i) {
        Node row;
        row.padding = UiRect::all(px(4));
        row.margin = UiRect::vertical(px(2));
        // Zero shrink keeps the rows at their own height although 200 of them overflow the 720
        // high viewport.
        row.flex_shrink = 0;
        const auto rid = t.add(row, r);
        for (int j = 0; j < 10; ++j) {
            Node cell;
            cell.width = px(40);
            cell.height = px(20);
            cell.margin = UiRect::all(px(3));
            cell.padding = UiRect::all(px(2));
            t.add(cell, rid);
        }
    }
    return t;
}

void BM_FullLayout2201(benchmark::State& state) {
    const LayoutTree tree = make_tree();
    std::vector<LayoutBox> out;
    for (auto _ : state) {
        compute_layout(tree, {1280, 720, 1.0f}, nullptr, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["nodes"] = static_cast<double>(tree.size());
}
BENCHMARK(BM_FullLayout2201)->Unit(benchmark::kMicrosecond);

}  // namespace
