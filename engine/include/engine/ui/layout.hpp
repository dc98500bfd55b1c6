#pragma once
// The UI layout pass: a tree of node styles in, one rectangle per node out (physical pixels).
//
// Supported: flexbox (direction, wrap, justify, align items/self/content, grow, shrink, basis, gaps,
// auto margins, the automatic minimum size of flex items), a grid of column tracks (px, minmax(0, fr),
// auto) with automatically placed rows, border-box sizes in px/%/vw/vh/auto with min/max and aspect
// ratio, margin/padding/border, absolute and relative insets, display none, scrolling on overflow with
// the offset clamped to the scrollable range. Root nodes are placed in the viewport; px values are
// multiplied by the UI scale.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/style.hpp"

namespace engine::ui {

struct Size2 {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const Size2&, const Size2&) = default;
};

struct Edges {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    friend bool operator==(const Edges&, const Edges&) = default;
};

// The outcome of layout for one node, in physical pixels.
struct LayoutBox {
    float x = 0.0f, y = 0.0f;                // border-box top-left relative to the parent's border box
    float global_x = 0.0f, global_y = 0.0f;  // border-box top-left in the viewport
    float width = 0.0f, height = 0.0f;       // border-box size
    Edges margin, border, padding;
    Size2 content;  // extent of the in-flow children from the padding-box origin, end padding included
    float scroll_x = 0.0f, scroll_y = 0.0f;  // applied scroll offset, clamped to the scrollable range
    bool displayed = false;                  // false for display:none nodes and their descendants
};

struct LayoutContext {
    float viewport_width = 0.0f;   // physical px
    float viewport_height = 0.0f;  // physical px
    float scale = 1.0f;            // multiplies every px value (UI scale times the window scale factor)
};

// A tree of node styles. Parents always precede their children.
class LayoutTree {
public:
    using Id = std::uint32_t;
    static constexpr Id npos = 0xffffffffu;

    // Appends a node as the last child of `parent`, or as a new root when parent is npos.
    Id add(const Node& style, Id parent = npos);
    // Removes every node.
    void clear();
    std::size_t size() const { return entries_.size(); }

    const Node& style(Id id) const { return entries_[id].style; }
    Node& style(Id id) { return entries_[id].style; }
    // A measured node is a leaf sized by the measure callback (text).
    void set_measured(Id id, bool measured) { entries_[id].measured = measured; }
    bool measured(Id id) const { return entries_[id].measured; }
    // Requested scroll offset in logical px (applied only on axes that scroll).
    void set_scroll(Id id, float x, float y) {
        entries_[id].scroll_x = x;
        entries_[id].scroll_y = y;
    }
    float scroll_x(Id id) const { return entries_[id].scroll_x; }
    float scroll_y(Id id) const { return entries_[id].scroll_y; }

    Id parent(Id id) const { return entries_[id].parent; }
    Id first_child(Id id) const { return entries_[id].first_child; }
    Id next_sibling(Id id) const { return entries_[id].next_sibling; }
    const std::vector<Id>& roots() const { return roots_; }

private:
    struct Entry {
        Node style;
        Id parent = npos, first_child = npos, last_child = npos, next_sibling = npos;
        bool measured = false;
        float scroll_x = 0.0f, scroll_y = 0.0f;
    };
    std::vector<Entry> entries_;
    std::vector<Id> roots_;
};

// Measures a measured node: its content size in physical px when wrapped to `max_width`
// (+infinity: no limit; 0: the narrowest the content can be).
using MeasureFn = std::function<Size2(LayoutTree::Id id, float max_width)>;

// Lays out the whole tree; `out` is resized to the tree's size and holds one box per node.
void compute_layout(const LayoutTree& tree, const LayoutContext& context, const MeasureFn& measure,
                    std::vector<LayoutBox>& out);

}  // namespace engine::ui
