// The layout pass. Steps of `Solver::compute` for one node:
//   1. resolve the node's box edges and styled sizes (units, min/max, aspect ratio);
//   2. leaves: measured content (text) or just padding and border;
//   3. containers: the flex algorithm (`flex_layout`) or the grid algorithm (`grid_layout`);
//   4. when performing layout: absolutely positioned children, content extent, clamped scroll offset.
// `flex_layout` follows the flexbox steps: collect items, flex base sizes, lines, the container's main
// size, resolving flexible lengths, hypothetical cross sizes, line cross sizes, stretching,
// justify-content with auto margins, cross-axis alignment, final layout of the items.
// Intrinsic sizing calls are cached per node for the duration of one pass.

#include "engine/ui/layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>

namespace engine::ui {

LayoutTree::Id LayoutTree::add(const Node& style, Id parent) {
    const Id id = static_cast<Id>(entries_.size());
    Entry& e = entries_.emplace_back();
    e.style = style;
    e.parent = parent;
    if (parent == npos) {
        roots_.push_back(id);
    } else {
        Entry& p = entries_[parent];
        if (p.last_child == npos) {
            p.first_child = id;
        } else {
            entries_[p.last_child].next_sibling = id;
        }
        p.last_child = id;
    }
    return id;
}

void LayoutTree::clear() {
    entries_.clear();
    roots_.clear();
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
using Id = LayoutTree::Id;
using OptF = std::optional<float>;

// Space available to a box: a definite amount, or an intrinsic constraint.
struct Avail {
    enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
    Kind kind = Kind::MaxContent;
    float value = 0.0f;
    static Avail definite(float v) { return {Kind::Definite, std::max(0.0f, v)}; }
    static Avail min_content() { return {Kind::MinContent, 0.0f}; }
    static Avail max_content() { return {Kind::MaxContent, 0.0f}; }
    bool is_definite() const { return kind == Kind::Definite; }
    Avail minus(float d) const { return is_definite() ? definite(value - d) : *this; }
    friend bool operator==(const Avail&, const Avail&) = default;
};

struct OptSz {
    OptF w, h;
    friend bool operator==(const OptSz&, const OptSz&) = default;
};

struct Sz {
    float w = 0.0f, h = 0.0f;
};

struct E4 {
    float l = 0.0f, r = 0.0f, t = 0.0f, b = 0.0f;
    float x() const { return l + r; }
    float y() const { return t + b; }
};

// Styled border-box sizes of a node, resolved against its containing block.
struct BoxSizes {
    OptF w, h;
    float min_w = 0.0f, min_h = 0.0f, max_w = kInf, max_h = kInf;
    bool ratio_w = false, ratio_h = false;  // the dimension came from the aspect ratio
};

float clamp_size(float v, float mn, float mx) {
    return std::max(mn, std::min(mx, v));
}

bool is_row(FlexDirection d) {
    return d == FlexDirection::Row || d == FlexDirection::RowReverse;
}
bool is_reverse(FlexDirection d) {
    return d == FlexDirection::RowReverse || d == FlexDirection::ColumnReverse;
}

AlignSelf effective_align(const Node& parent, const Node& child) {
    if (child.align_self != AlignSelf::Auto) return child.align_self;
    switch (parent.align_items) {
        case AlignItems::Default:
        case AlignItems::Stretch:
            return AlignSelf::Stretch;
        case AlignItems::Start:
            return AlignSelf::Start;
        case AlignItems::End:
            return AlignSelf::End;
        case AlignItems::FlexStart:
            return AlignSelf::FlexStart;
        case AlignItems::FlexEnd:
            return AlignSelf::FlexEnd;
        case AlignItems::Center:
            return AlignSelf::Center;
        case AlignItems::Baseline:
            return AlignSelf::Baseline;
    }
    return AlignSelf::Stretch;
}

// Offset of an item of outer size `outer` in `space` for a start/center/end alignment.
float align_offset(AlignSelf a, float space, float outer) {
    switch (a) {
        case AlignSelf::End:
        case AlignSelf::FlexEnd:
            return space - outer;
        case AlignSelf::Center:
            return (space - outer) * 0.5f;
        default:
            return 0.0f;
    }
}

class Solver {
public:
    Solver(const LayoutTree& tree, const LayoutContext& ctx, const MeasureFn& measure, std::vector<LayoutBox>& out)
        : tree_(tree), ctx_(ctx), measure_(measure), out_(out), cache_(tree.size()) {
        precompute_edges();
    }

    void run() {
        out_.assign(tree_.size(), LayoutBox{});
        const OptSz viewport{ctx_.viewport_width, ctx_.viewport_height};
        for (Id root : tree_.roots()) {
            if (tree_.style(root).display == Display::None) continue;
            place_out_of_flow(root, viewport, E4{}, E4{}, nullptr);
        }
        // Global positions: parents precede children.
        for (Id id = 0; id < tree_.size(); ++id) {
            const Id p = tree_.parent(id);
            LayoutBox& b = out_[id];
            if (p == LayoutTree::npos) {
                b.global_x = b.x;
                b.global_y = b.y;
            } else {
                const LayoutBox& pb = out_[p];
                if (!pb.displayed) b = LayoutBox{};
                b.global_x = pb.global_x + b.x;
                b.global_y = pb.global_y + b.y;
            }
        }
    }

private:
    // ---- units ---------------------------------------------------------------------------------

    OptF resolve(Val v, OptF base) const {
        switch (v.unit) {
            case Val::Unit::Auto:
                return std::nullopt;
            case Val::Unit::Px:
                return v.value * ctx_.scale;
            case Val::Unit::Percent:
                if (!base) return std::nullopt;
                return *base * v.value / 100.0f;
            case Val::Unit::Vw:
                return ctx_.viewport_width * v.value / 100.0f;
            case Val::Unit::Vh:
                return ctx_.viewport_height * v.value / 100.0f;
        }
        return std::nullopt;
    }
    float resolve0(Val v, OptF base) const { return resolve(v, base).value_or(0.0f); }

    // Margin, padding and border percentages refer to the containing block's width.
    E4 edges(const UiRect& r, OptF base_w) const {
        return {resolve0(r.left, base_w), resolve0(r.right, base_w), resolve0(r.top, base_w),
                resolve0(r.bottom, base_w)};
    }
    // Margins and padding+border of a node; precomputed for nodes without percentages in them.
    E4 margin_of(Id n, OptF base_w) const {
        const FixedEdges& f = fixed_[n];
        return f.fixed ? f.margin : edges(tree_.style(n).margin, base_w);
    }
    E4 pb_of(Id n, OptF base_w) const {
        const FixedEdges& f = fixed_[n];
        return f.fixed ? f.pb : pad_border(tree_.style(n), base_w);
    }
    static bool has_percent(const UiRect& r) {
        return r.left.unit == Val::Unit::Percent || r.right.unit == Val::Unit::Percent ||
               r.top.unit == Val::Unit::Percent || r.bottom.unit == Val::Unit::Percent;
    }
    void precompute_edges() {
        fixed_.resize(tree_.size());
        for (Id n = 0; n < tree_.size(); ++n) {
            const Node& s = tree_.style(n);
            FixedEdges& f = fixed_[n];
            f.fixed = !has_percent(s.margin) && !has_percent(s.padding) && !has_percent(s.border);
            if (f.fixed) {
                f.margin = edges(s.margin, std::nullopt);
                f.pb = pad_border(s, std::nullopt);
            }
        }
    }

    E4 pad_border(const Node& s, OptF base_w) const {
        const E4 p = edges(s.padding, base_w), b = edges(s.border, base_w);
        return {std::max(0.0f, p.l) + std::max(0.0f, b.l), std::max(0.0f, p.r) + std::max(0.0f, b.r),
                std::max(0.0f, p.t) + std::max(0.0f, b.t), std::max(0.0f, p.b) + std::max(0.0f, b.b)};
    }

    BoxSizes styled(const Node& s, OptSz cb, const E4& pb) const {
        BoxSizes z;
        z.w = resolve(s.width, cb.w);
        z.h = resolve(s.height, cb.h);
        z.min_w = std::max(resolve(s.min_width, cb.w).value_or(0.0f), pb.x());
        z.min_h = std::max(resolve(s.min_height, cb.h).value_or(0.0f), pb.y());
        z.max_w = resolve(s.max_width, cb.w).value_or(kInf);
        z.max_h = resolve(s.max_height, cb.h).value_or(kInf);
        if (z.w) z.w = clamp_size(*z.w, z.min_w, z.max_w);
        if (z.h) z.h = clamp_size(*z.h, z.min_h, z.max_h);
        if (s.aspect_ratio && *s.aspect_ratio > 0.0f) {
            const float ar = *s.aspect_ratio;
            if (z.w && !z.h) {
                z.h = clamp_size(*z.w / ar, z.min_h, z.max_h);
                z.ratio_h = true;
            } else if (z.h && !z.w) {
                z.w = clamp_size(*z.h * ar, z.min_w, z.max_w);
                z.ratio_w = true;
            }
        }
        return z;
    }

    // ---- one node ------------------------------------------------------------------------------

    struct CacheEntry {
        OptSz known, cb;
        Avail aw, ah;
        std::uint8_t ignore = 0;
        Sz result;
    };
    struct NodeCache {
        std::array<CacheEntry, 4> entries{};
        std::uint8_t count = 0, next = 0;
    };

    static constexpr std::uint8_t kIgnoreW = 1, kIgnoreH = 2;

    // Sizes node `n` (border box). `known` are sizes imposed by the parent; `cb` the containing block;
    // `ignore` drops the node's own width/height style (content-based minimum sizes). With `perform`,
    // the node's box and its children's boxes are written.
    Sz compute(Id n, OptSz known, OptSz cb, Avail aw, Avail ah, bool perform, std::uint8_t ignore = 0) {
        const Node& s = tree_.style(n);
        if (s.display == Display::None) {
            if (perform) out_[n] = LayoutBox{};
            return {};
        }
        const E4 pb = pb_of(n, cb.w);
        BoxSizes z = styled(s, cb, pb);
        if (ignore & kIgnoreW) {
            z.w.reset();
            z.min_w = pb.x();
        }
        if (ignore & kIgnoreH) {
            z.h.reset();
            z.min_h = pb.y();
        }
        OptF w = known.w ? known.w : z.w;
        OptF h = known.h ? known.h : z.h;
        if (!perform) {
            if (w && h) return {*w, *h};
            NodeCache& c = cache_[n];
            for (std::uint8_t i = 0; i < c.count; ++i) {
                const CacheEntry& e = c.entries[i];
                if (e.known == OptSz{w, h} && e.cb == cb && e.aw == aw && e.ah == ah && e.ignore == ignore)
                    return e.result;
            }
        }

        Sz size;
        const bool has_children = tree_.first_child(n) != LayoutTree::npos;
        if (tree_.measured(n)) {
            size = measure_leaf(n, w, h, z, pb, aw);
        } else if (!has_children) {
            size.w = w ? *w : clamp_size(pb.x(), z.min_w, z.max_w);
            size.h = h ? *h : clamp_size(pb.y(), z.min_h, z.max_h);
        } else if (s.display == Display::Grid) {
            size = grid_layout(n, s, pb, w, h, z, aw, perform);
        } else {
            size = flex_layout(n, s, pb, w, h, z, aw, ah, perform);
        }

        if (perform) {
            finish_node(n, s, cb, size);
        } else {
            NodeCache& c = cache_[n];
            c.entries[c.next] = CacheEntry{OptSz{w, h}, cb, aw, ah, ignore, size};
            c.next = static_cast<std::uint8_t>((c.next + 1) % c.entries.size());
            c.count = static_cast<std::uint8_t>(std::min<std::size_t>(c.count + 1u, c.entries.size()));
        }
        return size;
    }

    Sz measure_leaf(Id n, OptF w, OptF h, const BoxSizes& z, const E4& pb, Avail aw) {
        float max_w = kInf;
        if (w) {
            max_w = std::max(0.0f, *w - pb.x());
        } else if (aw.kind == Avail::Kind::MinContent) {
            max_w = 0.0f;
        } else if (aw.is_definite()) {
            max_w = std::max(0.0f, std::min(aw.value, z.max_w) - pb.x());
        } else if (z.max_w < kInf) {
            max_w = std::max(0.0f, z.max_w - pb.x());
        }
        const Size2 m = measure_ ? measure_(n, max_w) : Size2{};
        Sz s;
        s.w = w ? *w : clamp_size(m.width + pb.x(), z.min_w, z.max_w);
        s.h = h ? *h : clamp_size(m.height + pb.y(), z.min_h, z.max_h);
        return s;
    }

    // Writes the node's own box, places its absolute children and clamps its scroll offset.
    void finish_node(Id n, const Node& s, OptSz cb, Sz size) {
        LayoutBox& b = out_[n];
        b.width = size.w;
        b.height = size.h;
        b.displayed = true;
        const E4 bd = edges(s.border, cb.w), pd = edges(s.padding, cb.w);
        b.border = {bd.l, bd.r, bd.t, bd.b};
        b.padding = {pd.l, pd.r, pd.t, pd.b};

        const OptSz padding_box{std::max(0.0f, size.w - bd.x()), std::max(0.0f, size.h - bd.y())};
        float right = 0.0f, bottom = 0.0f;
        for (Id c = tree_.first_child(n); c != LayoutTree::npos; c = tree_.next_sibling(c)) {
            const Node& cs = tree_.style(c);
            if (cs.display == Display::None) {
                out_[c] = LayoutBox{};
                continue;
            }
            if (cs.position_type == PositionType::Absolute) {
                place_out_of_flow(c, padding_box, bd, pd, &s);
                continue;
            }
            const LayoutBox& cb2 = out_[c];
            right = std::max(right, cb2.x - bd.l + cb2.width + cb2.margin.right);
            bottom = std::max(bottom, cb2.y - bd.t + cb2.height + cb2.margin.bottom);
        }
        b.content = {right + (has_in_flow_children(n) ? pd.r : pd.l + pd.r),
                     bottom + (has_in_flow_children(n) ? pd.b : pd.t + pd.b)};

        const float max_x = std::max(0.0f, b.content.width - *padding_box.w);
        const float max_y = std::max(0.0f, b.content.height - *padding_box.h);
        b.scroll_x =
            s.overflow.x == OverflowAxis::Scroll ? clamp_size(tree_.scroll_x(n) * ctx_.scale, 0.0f, max_x) : 0.0f;
        b.scroll_y =
            s.overflow.y == OverflowAxis::Scroll ? clamp_size(tree_.scroll_y(n) * ctx_.scale, 0.0f, max_y) : 0.0f;
        if (b.scroll_x != 0.0f || b.scroll_y != 0.0f) {
            for (Id c = tree_.first_child(n); c != LayoutTree::npos; c = tree_.next_sibling(c)) {
                out_[c].x -= b.scroll_x;
                out_[c].y -= b.scroll_y;
            }
        }
    }

    bool has_in_flow_children(Id n) const {
        for (Id c = tree_.first_child(n); c != LayoutTree::npos; c = tree_.next_sibling(c)) {
            const Node& cs = tree_.style(c);
            if (cs.display != Display::None && cs.position_type == PositionType::Relative) return true;
        }
        return false;
    }

    // Places an absolutely positioned node, or a root, in its containing block: the parent's padding
    // box of size `cbox`, whose origin lies after the parent's border `bd`. Without insets the node takes
    // its static position in the parent's content box (inside the padding `pd`).
    void place_out_of_flow(Id n, OptSz cbox, const E4& bd, const E4& pd, const Node* parent) {
        const Node& s = tree_.style(n);
        const float cw = cbox.w.value_or(0.0f), ch = cbox.h.value_or(0.0f);
        const E4 m = margin_of(n, cbox.w);
        const E4 pb = pb_of(n, cbox.w);
        const BoxSizes z = styled(s, cbox, pb);
        const OptF l = resolve(s.left, cbox.w), r = resolve(s.right, cbox.w);
        const OptF t = resolve(s.top, cbox.h), b = resolve(s.bottom, cbox.h);
        const bool absolute = s.position_type == PositionType::Absolute;

        OptF w = z.w, h = z.h;
        if (absolute && !w && l && r) w = clamp_size(cw - *l - *r - m.x(), z.min_w, z.max_w);
        if (absolute && !h && t && b) h = clamp_size(ch - *t - *b - m.y(), z.min_h, z.max_h);
        if (s.aspect_ratio && *s.aspect_ratio > 0.0f) {
            if (w && !h) h = clamp_size(*w / *s.aspect_ratio, z.min_h, z.max_h);
            if (h && !w) w = clamp_size(*h * *s.aspect_ratio, z.min_w, z.max_w);
        }
        // A content-sized height stays indefinite for the children's percentages.
        const bool h_from_content = !h;
        if (!w || !h) {
            float avail_w = cw - m.x();
            if (absolute) avail_w -= l.value_or(0.0f) + r.value_or(0.0f);
            const Sz fit = compute(n, OptSz{w, h}, cbox, Avail::definite(avail_w), Avail::max_content(), false);
            w = fit.w;
            h = fit.h;
        }
        compute(n, OptSz{w, h_from_content ? std::nullopt : h}, cbox, Avail::definite(*w), Avail::definite(*h), true);

        float x = 0.0f, y = 0.0f;
        if (absolute && l) {
            x = bd.l + *l + m.l;
        } else if (absolute && r) {
            x = bd.l + cw - *r - m.r - *w;
        } else {
            x = bd.l + pd.l + m.l + static_offset(parent, true, cw - pd.x(), *w + m.x());
        }
        if (absolute && t) {
            y = bd.t + *t + m.t;
        } else if (absolute && b) {
            y = bd.t + ch - *b - m.b - *h;
        } else {
            y = bd.t + pd.t + m.t + static_offset(parent, false, ch - pd.y(), *h + m.y());
        }
        LayoutBox& box = out_[n];
        box.margin = {m.l, m.r, m.t, m.b};
        box.x = x;
        box.y = y;
        if (!absolute) apply_relative_offset(box, s, cbox);
    }

    // Static position of an absolute child along one axis of a flex parent: justify-content on the main
    // axis, align-items on the cross axis.
    float static_offset(const Node* parent, bool horizontal, float space, float outer) const {
        if (!parent || parent->display != Display::Flex) return 0.0f;
        const bool main = is_row(parent->flex_direction) == horizontal;
        if (main) {
            float off = 0.0f;
            switch (parent->justify_content) {
                case JustifyContent::Center:
                case JustifyContent::SpaceAround:
                case JustifyContent::SpaceEvenly:
                    off = (space - outer) * 0.5f;
                    break;
                case JustifyContent::End:
                    off = space - outer;
                    break;
                case JustifyContent::FlexEnd:
                    off = is_reverse(parent->flex_direction) ? 0.0f : space - outer;
                    break;
                default:
                    off = is_reverse(parent->flex_direction) ? space - outer : 0.0f;
                    break;
            }
            return off;
        }
        Node probe;
        const AlignSelf a = effective_align(*parent, probe);
        return align_offset(a, space, outer);
    }

    // ---- flexbox -------------------------------------------------------------------------------

    struct Item {
        Id id = 0;
        const Node* s = nullptr;
        E4 m, pb;
        bool auto_ms = false, auto_me = false, auto_cs = false, auto_ce = false;  // main/cross start/end
        BoxSizes z;
        float basis = 0.0f;
        bool basis_from_content = false;
        float min_main = 0.0f, max_main = kInf;
        bool min_resolved = false;
        float hyp = 0.0f, target = 0.0f;
        bool frozen = false;
        float cross = 0.0f;
        bool cross_fixed = false;
        AlignSelf align = AlignSelf::Stretch;
        float main_pos = 0.0f, cross_pos = 0.0f;
        std::size_t line = 0;
    };

    struct FlexScratch {
        std::vector<Item> items;
        std::vector<std::pair<std::size_t, std::size_t>> lines;
        std::vector<float> line_cross, line_pos;
    };

    static float main_of(bool row, float w, float h) { return row ? w : h; }
    static OptF main_of(bool row, OptF w, OptF h) { return row ? w : h; }

    float m_main(const Item& it, bool row) const { return row ? it.m.x() : it.m.y(); }
    float m_cross(const Item& it, bool row) const { return row ? it.m.y() : it.m.x(); }

    // Content-based minimum main size of a flex item.
    float auto_min_main(Item& it, bool row, OptSz inner, Avail cross_avail) {
        if (it.min_resolved) return it.min_main;
        it.min_resolved = true;
        const OverflowAxis ov = row ? it.s->overflow.x : it.s->overflow.y;
        const float pbm = row ? it.pb.x() : it.pb.y();
        if (ov != OverflowAxis::Visible) {
            it.min_main = pbm;
            return it.min_main;
        }
        if (!tree_.measured(it.id) && tree_.first_child(it.id) == LayoutTree::npos) {
            // An empty box: its content is just its padding and border.
            it.min_main = std::min(pbm, it.max_main);
            return it.min_main;
        }
        const OptF cross_known = row ? it.z.h : it.z.w;
        const Sz r = row ? compute(it.id, OptSz{std::nullopt, cross_known}, inner, Avail::min_content(), cross_avail,
                                   false, kIgnoreW)
                         : compute(it.id, OptSz{cross_known, std::nullopt}, inner, cross_avail, Avail::min_content(),
                                   false, kIgnoreH);
        float content = main_of(row, r.w, r.h);
        const OptF specified = main_of(row, it.z.w, it.z.h);
        const bool from_ratio = row ? it.z.ratio_w : it.z.ratio_h;
        if (specified && !from_ratio) content = std::min(content, *specified);
        it.min_main = std::min(content, it.max_main);
        return it.min_main;
    }

    Sz flex_layout(Id n, const Node& s, const E4& pb, OptF w, OptF h, const BoxSizes& own, Avail aw, Avail ah,
                   bool perform) {
        const bool row = is_row(s.flex_direction);
        const bool reverse = is_reverse(s.flex_direction);
        const OptF inner_w = w ? OptF(std::max(0.0f, *w - pb.x())) : std::nullopt;
        const OptF inner_h = h ? OptF(std::max(0.0f, *h - pb.y())) : std::nullopt;
        const OptSz inner{inner_w, inner_h};
        const OptF inner_main = row ? inner_w : inner_h;
        const OptF inner_cross = row ? inner_h : inner_w;
        const Avail avail_main = (row ? aw : ah).minus(row ? pb.x() : pb.y());
        const Avail avail_cross = (row ? ah : aw).minus(row ? pb.y() : pb.x());
        const float main_gap = resolve0(row ? s.column_gap : s.row_gap, inner_main);
        const float cross_gap = resolve0(row ? s.row_gap : s.column_gap, inner_cross);

        // 1. Items (scratch vectors are reused per recursion depth).
        if (depth_ == scratch_.size()) scratch_.emplace_back();
        FlexScratch& scratch = scratch_[depth_];
        ++depth_;
        struct DepthGuard {
            std::size_t& depth;
            ~DepthGuard() { --depth; }
        } guard{depth_};
        std::vector<Item>& items = scratch.items;
        items.clear();
        for (Id c = tree_.first_child(n); c != LayoutTree::npos; c = tree_.next_sibling(c)) {
            const Node& cs = tree_.style(c);
            if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
            Item& it = items.emplace_back();
            it.id = c;
            it.s = &cs;
            it.m = margin_of(c, inner_w);
            const bool al = cs.margin.left.is_auto(), ar = cs.margin.right.is_auto();
            const bool at = cs.margin.top.is_auto(), ab = cs.margin.bottom.is_auto();
            it.auto_ms = row ? al : at;
            it.auto_me = row ? ar : ab;
            it.auto_cs = row ? at : al;
            it.auto_ce = row ? ab : ar;
            if (reverse) {
                // Lay out forward with the main margins swapped, then mirror.
                if (row)
                    std::swap(it.m.l, it.m.r);
                else
                    std::swap(it.m.t, it.m.b);
                std::swap(it.auto_ms, it.auto_me);
            }
            it.pb = pb_of(c, inner_w);
            it.z = styled(cs, inner, it.pb);
            it.align = effective_align(s, cs);
            it.max_main = row ? it.z.max_w : it.z.max_h;
            const OptF explicit_min = resolve(row ? cs.min_width : cs.min_height, inner_main);
            if (explicit_min || (row ? cs.overflow.x : cs.overflow.y) != OverflowAxis::Visible) {
                it.min_main = row ? it.z.min_w : it.z.min_h;
                it.min_resolved = true;
            }
        }

        // 2. Flex base sizes and hypothetical main sizes.
        for (Item& it : items) {
            OptF basis = resolve(it.s->flex_basis, inner_main);
            if (basis) basis = std::max(*basis, row ? it.pb.x() : it.pb.y());
            if (!basis) basis = main_of(row, it.z.w, it.z.h);
            if (basis) {
                it.basis = *basis;
            } else {
                it.basis_from_content = true;
                OptF kc = row ? it.z.h : it.z.w;
                if (!kc && it.align == AlignSelf::Stretch && !it.auto_cs && !it.auto_ce && inner_cross) {
                    kc = clamp_size(*inner_cross - m_cross(it, row), row ? it.z.min_h : it.z.min_w,
                                    row ? it.z.max_h : it.z.max_w);
                }
                const Avail cav = inner_cross ? Avail::definite(*inner_cross - m_cross(it, row))
                                              : avail_cross.minus(m_cross(it, row));
                const Avail mav = (!inner_main && !avail_main.is_definite()) ? avail_main : Avail::max_content();
                const Sz r = row ? compute(it.id, OptSz{std::nullopt, kc}, inner, mav, cav, false)
                                 : compute(it.id, OptSz{kc, std::nullopt}, inner, cav, mav, false);
                it.basis = main_of(row, r.w, r.h);
            }
            const Avail cav =
                inner_cross ? Avail::definite(*inner_cross - m_cross(it, row)) : avail_cross.minus(m_cross(it, row));
            const float mn = it.basis_from_content && !it.min_resolved ? (row ? it.pb.x() : it.pb.y())
                                                                       : auto_min_main(it, row, inner, cav);
            it.hyp = clamp_size(it.basis, mn, it.max_main);
        }

        // 3. Lines.
        const float line_limit = inner_main ? *inner_main : (avail_main.is_definite() ? avail_main.value : kInf);
        std::vector<std::pair<std::size_t, std::size_t>>& lines = scratch.lines;  // [begin, end)
        lines.clear();
        {
            std::size_t begin = 0;
            float acc = 0.0f;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const float outer = items[i].hyp + m_main(items[i], row);
                if (s.flex_wrap == FlexWrap::Wrap && i > begin && acc + main_gap + outer > line_limit) {
                    lines.emplace_back(begin, i);
                    begin = i;
                    acc = outer;
                } else {
                    acc += (i > begin ? main_gap : 0.0f) + outer;
                }
            }
            lines.emplace_back(begin, items.size());
        }

        // 4. The container's main size.
        float used_main = 0.0f;
        if (inner_main) {
            used_main = *inner_main;
        } else {
            for (auto [b, e] : lines) {
                float sum = 0.0f;
                for (std::size_t i = b; i < e; ++i)
                    sum += items[i].hyp + m_main(items[i], row) + (i > b ? main_gap : 0.0f);
                used_main = std::max(used_main, sum);
            }
            if (row && avail_main.is_definite()) used_main = std::min(used_main, avail_main.value);
            const float pbm = row ? pb.x() : pb.y();
            used_main = clamp_size(used_main + pbm, row ? own.min_w : own.min_h, row ? own.max_w : own.max_h) - pbm;
            used_main = std::max(0.0f, used_main);
        }

        // 5. Flexible lengths.
        for (std::size_t li = 0; li < lines.size(); ++li) {
            auto [b, e] = lines[li];
            for (std::size_t i = b; i < e; ++i) items[i].line = li;
            resolve_flexible(items, b, e, row, used_main, main_gap, inner, avail_cross);
        }

        // 6. Hypothetical cross sizes (not needed for items stretched over a definite single line).
        const OptSz inner_used = row ? OptSz{used_main, inner_cross} : OptSz{inner_cross, used_main};
        const bool line_is_container = inner_cross && lines.size() == 1;
        for (Item& it : items) {
            const bool stretched = it.align == AlignSelf::Stretch && !it.auto_cs && !it.auto_ce;
            const OptF styled_cross = row ? it.z.h : it.z.w;
            const float mnc = row ? it.z.min_h : it.z.min_w, mxc = row ? it.z.max_h : it.z.max_w;
            if (styled_cross && !(row ? it.z.ratio_h : it.z.ratio_w)) {
                it.cross = *styled_cross;
                it.cross_fixed = true;
            } else if (it.s->aspect_ratio && *it.s->aspect_ratio > 0.0f) {
                it.cross =
                    clamp_size(row ? it.target / *it.s->aspect_ratio : it.target * *it.s->aspect_ratio, mnc, mxc);
                it.cross_fixed = true;
            } else if (stretched && line_is_container) {
                it.cross = 0.0f;
            } else {
                const Avail cav = inner_cross ? Avail::definite(*inner_cross - m_cross(it, row))
                                              : avail_cross.minus(m_cross(it, row));
                const Sz r = row ? compute(it.id, OptSz{it.target, std::nullopt}, inner_used,
                                           Avail::definite(it.target), cav, false)
                                 : compute(it.id, OptSz{std::nullopt, it.target}, inner_used, cav,
                                           Avail::definite(it.target), false);
                it.cross = row ? r.h : r.w;
            }
        }

        // 7. Line cross sizes and the container's cross size.
        std::vector<float>& line_cross = scratch.line_cross;
        line_cross.assign(lines.size(), 0.0f);
        for (std::size_t li = 0; li < lines.size(); ++li) {
            for (std::size_t i = lines[li].first; i < lines[li].second; ++i)
                line_cross[li] = std::max(line_cross[li], items[i].cross + m_cross(items[i], row));
        }
        float used_cross = 0.0f;
        if (inner_cross) {
            used_cross = *inner_cross;
        } else {
            for (std::size_t li = 0; li < lines.size(); ++li)
                used_cross += line_cross[li] + (li > 0 ? cross_gap : 0.0f);
            const float pbc = row ? pb.y() : pb.x();
            used_cross = std::max(
                0.0f, clamp_size(used_cross + pbc, row ? own.min_h : own.min_w, row ? own.max_h : own.max_w) - pbc);
        }
        std::vector<float>& line_pos = scratch.line_pos;
        line_pos.assign(lines.size(), 0.0f);
        if (lines.size() == 1 && (inner_cross || s.flex_wrap == FlexWrap::NoWrap)) {
            line_cross[0] = used_cross;
        } else {
            align_lines(s.align_content, used_cross, cross_gap, line_cross, line_pos);
        }

        // 8. Stretch and cross positions.
        for (Item& it : items) {
            const float lc = line_cross[it.line];
            const float mc = m_cross(it, row);
            if (it.align == AlignSelf::Stretch && !it.cross_fixed && !it.auto_cs && !it.auto_ce) {
                it.cross = clamp_size(lc - mc, row ? it.z.min_h : it.z.min_w, row ? it.z.max_h : it.z.max_w);
            }
            const float free = lc - it.cross - mc;
            const float cstart = row ? it.m.t : it.m.l;
            if (it.auto_cs || it.auto_ce) {
                const float share =
                    std::max(0.0f, free) / static_cast<float>((it.auto_cs ? 1 : 0) + (it.auto_ce ? 1 : 0));
                it.cross_pos = line_pos[it.line] + cstart + (it.auto_cs ? share : 0.0f);
            } else {
                it.cross_pos = line_pos[it.line] + cstart + align_offset(it.align, lc, it.cross + mc);
            }
        }

        // 9. Main positions.
        for (auto [b, e] : lines) justify_line(items, b, e, row, s.justify_content, reverse, used_main, main_gap);

        // 10. Final layout of the items.
        if (perform) {
            const OptSz cbx = row ? OptSz{used_main, used_cross} : OptSz{used_cross, used_main};
            for (Item& it : items) {
                const float iw = row ? it.target : it.cross, ih = row ? it.cross : it.target;
                compute(it.id, OptSz{iw, ih}, cbx, Avail::definite(iw), Avail::definite(ih), true);
                float mp = it.main_pos;
                if (reverse) mp = used_main - it.main_pos - it.target;
                LayoutBox& box = out_[it.id];
                E4 m = it.m;
                if (reverse) {
                    if (row)
                        std::swap(m.l, m.r);
                    else
                        std::swap(m.t, m.b);
                }
                box.margin = {m.l, m.r, m.t, m.b};
                box.x = pb.l + (row ? mp : it.cross_pos);
                box.y = pb.t + (row ? it.cross_pos : mp);
                apply_relative_offset(box, *it.s, cbx);
            }
        }
        return row ? Sz{used_main + pb.x(), used_cross + pb.y()} : Sz{used_cross + pb.x(), used_main + pb.y()};
    }

    void apply_relative_offset(LayoutBox& box, const Node& s, OptSz cb) const {
        const OptF l = resolve(s.left, cb.w), r = resolve(s.right, cb.w);
        const OptF t = resolve(s.top, cb.h), b = resolve(s.bottom, cb.h);
        box.x += l ? *l : (r ? -*r : 0.0f);
        box.y += t ? *t : (b ? -*b : 0.0f);
    }

    void resolve_flexible(std::vector<Item>& items, std::size_t b, std::size_t e, bool row, float main_size, float gap,
                          OptSz inner, Avail avail_cross) {
        float sum_hyp = 0.0f;
        for (std::size_t i = b; i < e; ++i) sum_hyp += items[i].hyp + m_main(items[i], row);
        sum_hyp += gap * static_cast<float>(e > b ? e - b - 1 : 0);
        const bool grow = sum_hyp < main_size;

        auto min_of = [&](Item& it) {
            const Avail cav = inner.w && inner.h ? avail_cross : avail_cross;
            return auto_min_main(it, row, inner, cav.minus(m_cross(it, row)));
        };

        for (std::size_t i = b; i < e; ++i) {
            Item& it = items[i];
            it.target = it.hyp;
            const float factor = grow ? it.s->flex_grow : it.s->flex_shrink;
            it.frozen =
                factor <= 0.0f || (grow && it.basis > it.hyp) || (!grow && it.basis < it.hyp) || sum_hyp == main_size;
        }
        float initial_free = main_size - gap * static_cast<float>(e > b ? e - b - 1 : 0);
        for (std::size_t i = b; i < e; ++i) {
            const Item& it = items[i];
            initial_free -= m_main(it, row) + (it.frozen ? it.target : it.basis);
        }

        for (int guard = 0; guard < 64; ++guard) {
            bool any = false;
            float free = main_size - gap * static_cast<float>(e > b ? e - b - 1 : 0);
            float sum_factor = 0.0f, sum_scaled = 0.0f;
            for (std::size_t i = b; i < e; ++i) {
                const Item& it = items[i];
                free -= m_main(it, row) + (it.frozen ? it.target : it.basis);
                if (!it.frozen) {
                    any = true;
                    sum_factor += grow ? it.s->flex_grow : it.s->flex_shrink;
                    sum_scaled += it.s->flex_shrink * it.basis;
                }
            }
            if (!any) break;
            if (sum_factor < 1.0f) {
                const float limited = initial_free * sum_factor;
                if (std::fabs(limited) < std::fabs(free)) free = limited;
            }
            float total_violation = 0.0f;
            for (std::size_t i = b; i < e; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                float t = it.basis;
                if (grow) {
                    if (sum_factor > 0.0f) t += free * it.s->flex_grow / sum_factor;
                } else if (sum_scaled > 0.0f) {
                    t += free * (it.s->flex_shrink * it.basis) / sum_scaled;
                }
                const float mn = min_of(it);
                const float clamped = clamp_size(t, mn, it.max_main);
                total_violation += clamped - t;
                it.target = clamped;
            }
            for (std::size_t i = b; i < e; ++i) {
                Item& it = items[i];
                if (it.frozen) continue;
                const float mn = min_of(it);
                const bool at_min = it.target <= mn && it.target > -kInf;
                const bool at_max = it.target >= it.max_main;
                if (total_violation == 0.0f || (total_violation > 0.0f && at_min) || (total_violation < 0.0f && at_max))
                    it.frozen = true;
            }
        }
    }

    void justify_line(std::vector<Item>& items, std::size_t b, std::size_t e, bool row, JustifyContent jc, bool reverse,
                      float main_size, float gap) {
        const std::size_t count = e - b;
        if (count == 0) return;
        float used = gap * static_cast<float>(count - 1);
        int auto_margins = 0;
        for (std::size_t i = b; i < e; ++i) {
            used += items[i].target + m_main(items[i], row);
            auto_margins += (items[i].auto_ms ? 1 : 0) + (items[i].auto_me ? 1 : 0);
        }
        float free = main_size - used;
        float lead = 0.0f, between = gap;
        float auto_share = 0.0f;
        if (auto_margins > 0 && free > 0.0f) {
            auto_share = free / static_cast<float>(auto_margins);
        } else {
            // Start/End are physical: in reverse directions they are swapped before mirroring.
            if (reverse && jc == JustifyContent::Start)
                jc = JustifyContent::FlexEnd;
            else if (reverse && jc == JustifyContent::End)
                jc = JustifyContent::FlexStart;
            switch (jc) {
                case JustifyContent::End:
                case JustifyContent::FlexEnd:
                    lead = free;
                    break;
                case JustifyContent::Center:
                    lead = free * 0.5f;
                    break;
                case JustifyContent::SpaceBetween:
                    if (free > 0.0f && count > 1) between += free / static_cast<float>(count - 1);
                    break;
                case JustifyContent::SpaceAround:
                    if (free > 0.0f) {
                        lead = free / static_cast<float>(count) * 0.5f;
                        between += free / static_cast<float>(count);
                    } else {
                        lead = free * 0.5f;
                    }
                    break;
                case JustifyContent::SpaceEvenly:
                    if (free > 0.0f) {
                        lead = free / static_cast<float>(count + 1);
                        between += lead;
                    } else {
                        lead = free * 0.5f;
                    }
                    break;
                default:
                    break;
            }
        }
        float pos = lead;
        for (std::size_t i = b; i < e; ++i) {
            Item& it = items[i];
            pos += (row ? it.m.l : it.m.t) + (it.auto_ms ? auto_share : 0.0f);
            it.main_pos = pos;
            pos += it.target + (row ? it.m.r : it.m.b) + (it.auto_me ? auto_share : 0.0f) + between;
        }
    }

    static void align_lines(AlignContent ac, float cross_size, float gap, std::vector<float>& sizes,
                            std::vector<float>& pos) {
        const std::size_t n = sizes.size();
        float used = gap * static_cast<float>(n - 1);
        for (float v : sizes) used += v;
        const float free = cross_size - used;
        float lead = 0.0f, between = gap;
        switch (ac) {
            case AlignContent::Default:
            case AlignContent::Stretch:
                if (free > 0.0f)
                    for (float& v : sizes) v += free / static_cast<float>(n);
                break;
            case AlignContent::End:
            case AlignContent::FlexEnd:
                lead = free;
                break;
            case AlignContent::Center:
                lead = free * 0.5f;
                break;
            case AlignContent::SpaceBetween:
                if (free > 0.0f && n > 1) between += free / static_cast<float>(n - 1);
                break;
            case AlignContent::SpaceAround:
                if (free > 0.0f) {
                    lead = free / static_cast<float>(n) * 0.5f;
                    between += free / static_cast<float>(n);
                }
                break;
            default:
                break;
        }
        float p = lead;
        for (std::size_t i = 0; i < n; ++i) {
            pos[i] = p;
            p += sizes[i] + between;
        }
    }

    // ---- grid ----------------------------------------------------------------------------------

    Sz grid_layout(Id n, const Node& s, const E4& pb, OptF w, OptF h, const BoxSizes& own, Avail aw, bool perform) {
        std::vector<GridTrack> tracks = s.grid_template_columns;
        if (tracks.empty()) tracks.push_back(GridTrack::auto_track());
        const std::size_t ncols = tracks.size();
        const OptF inner_w = w ? OptF(std::max(0.0f, *w - pb.x())) : std::nullopt;
        const OptF inner_h = h ? OptF(std::max(0.0f, *h - pb.y())) : std::nullopt;
        const float col_gap = resolve0(s.column_gap, inner_w);
        const float row_gap = resolve0(s.row_gap, inner_h);

        std::vector<Id> items;
        for (Id c = tree_.first_child(n); c != LayoutTree::npos; c = tree_.next_sibling(c)) {
            const Node& cs = tree_.style(c);
            if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
            items.push_back(c);
        }
        const std::size_t nrows = (items.size() + ncols - 1) / ncols;

        // Column widths.
        std::vector<float> max_content(ncols, 0.0f);
        bool need_content = false;
        for (const GridTrack& t : tracks)
            need_content |= t.kind == GridTrack::Kind::Auto || (t.kind == GridTrack::Kind::Fr && !inner_w);
        if (need_content) {
            for (std::size_t k = 0; k < items.size(); ++k) {
                const std::size_t col = k % ncols;
                if (tracks[col].kind == GridTrack::Kind::Px) continue;
                const Node& cs = tree_.style(items[k]);
                const E4 m = edges(cs.margin, std::nullopt);
                const Sz r = compute(items[k], OptSz{}, OptSz{}, Avail::max_content(), Avail::max_content(), false);
                max_content[col] = std::max(max_content[col], r.w + m.x());
            }
        }
        std::vector<float> cols(ncols, 0.0f);
        auto size_tracks = [&](OptF width) {
            float fixed = col_gap * static_cast<float>(ncols - 1), fr_sum = 0.0f, fr_unit = 0.0f;
            for (std::size_t c = 0; c < ncols; ++c) {
                if (tracks[c].kind == GridTrack::Kind::Px)
                    cols[c] = tracks[c].value * ctx_.scale;
                else if (tracks[c].kind == GridTrack::Kind::Auto)
                    cols[c] = max_content[c];
                else {
                    fr_sum += tracks[c].value;
                    if (tracks[c].value > 0.0f) fr_unit = std::max(fr_unit, max_content[c] / tracks[c].value);
                    continue;
                }
                fixed += cols[c];
            }
            if (width) fr_unit = fr_sum > 0.0f ? std::max(0.0f, *width - fixed) / std::max(fr_sum, 1.0f) : 0.0f;
            for (std::size_t c = 0; c < ncols; ++c)
                if (tracks[c].kind == GridTrack::Kind::Fr) cols[c] = fr_unit * tracks[c].value;
        };
        float used_w = 0.0f;
        if (inner_w) {
            size_tracks(inner_w);
            used_w = *inner_w;
        } else {
            size_tracks(std::nullopt);
            used_w = col_gap * static_cast<float>(ncols - 1);
            for (float c : cols) used_w += c;
            if (aw.is_definite()) used_w = std::min(used_w, std::max(0.0f, aw.value - pb.x()));
            used_w = std::max(0.0f, clamp_size(used_w + pb.x(), own.min_w, own.max_w) - pb.x());
            size_tracks(used_w);
        }
        std::vector<float> col_x(ncols, 0.0f);
        for (std::size_t c = 1; c < ncols; ++c) col_x[c] = col_x[c - 1] + cols[c - 1] + col_gap;

        // Row heights from the items' heights at their column widths.
        struct Placed {
            float w = 0.0f, h = 0.0f;
            E4 m;
            bool stretch_h = false;
            AlignSelf align = AlignSelf::Stretch;
        };
        std::vector<Placed> placed(items.size());
        std::vector<float> rows(nrows, 0.0f);
        for (std::size_t k = 0; k < items.size(); ++k) {
            const std::size_t col = k % ncols;
            const Node& cs = tree_.style(items[k]);
            Placed& p = placed[k];
            p.m = margin_of(items[k], cols[col]);
            const E4 cpb = pb_of(items[k], cols[col]);
            const BoxSizes z = styled(cs, OptSz{cols[col], std::nullopt}, cpb);
            p.align = effective_align(s, cs);
            if (z.w) {
                p.w = *z.w;
            } else {
                p.w = clamp_size(cols[col] - p.m.x(), z.min_w, z.max_w);
            }
            OptF ih = z.h;
            if (!ih) {
                const Sz r = compute(items[k], OptSz{p.w, std::nullopt}, OptSz{cols[col], std::nullopt},
                                     Avail::definite(p.w), Avail::max_content(), false);
                ih = r.h;
                p.stretch_h = p.align == AlignSelf::Stretch && !(cs.aspect_ratio && *cs.aspect_ratio > 0.0f);
            }
            p.h = *ih;
            rows[k / ncols] = std::max(rows[k / ncols], p.h + p.m.y());
        }
        float used_h = row_gap * static_cast<float>(nrows > 0 ? nrows - 1 : 0);
        for (float r : rows) used_h += r;
        if (inner_h) {
            used_h = *inner_h;
        } else {
            used_h = std::max(0.0f, clamp_size(used_h + pb.y(), own.min_h, own.max_h) - pb.y());
        }

        if (perform) {
            float y = 0.0f;
            for (std::size_t r = 0; r < nrows; ++r) {
                for (std::size_t col = 0; col < ncols; ++col) {
                    const std::size_t k = r * ncols + col;
                    if (k >= items.size()) break;
                    Placed& p = placed[k];
                    const Node& cs = tree_.style(items[k]);
                    if (p.stretch_h) {
                        const E4 cpb = pb_of(items[k], cols[col]);
                        const BoxSizes z = styled(cs, OptSz{cols[col], rows[r]}, cpb);
                        p.h = clamp_size(rows[r] - p.m.y(), z.min_h, z.max_h);
                    }
                    const OptSz cell{cols[col], rows[r]};
                    compute(items[k], OptSz{p.w, p.h}, cell, Avail::definite(p.w), Avail::definite(p.h), true);
                    LayoutBox& box = out_[items[k]];
                    box.margin = {p.m.l, p.m.r, p.m.t, p.m.b};
                    box.x = pb.l + col_x[col] + p.m.l;
                    box.y = pb.t + y + p.m.t + (p.stretch_h ? 0.0f : align_offset(p.align, rows[r], p.h + p.m.y()));
                    apply_relative_offset(box, cs, cell);
                }
                y += rows[r] + row_gap;
            }
        }
        return {used_w + pb.x(), used_h + pb.y()};
    }

    const LayoutTree& tree_;
    const LayoutContext& ctx_;
    const MeasureFn& measure_;
    std::vector<LayoutBox>& out_;
    std::vector<NodeCache> cache_;
    struct FixedEdges {
        bool fixed = false;
        E4 margin, pb;
    };
    std::vector<FixedEdges> fixed_;
    std::deque<FlexScratch> scratch_;  // a deque keeps outer frames' references valid
    std::size_t depth_ = 0;
};

}  // namespace

void compute_layout(const LayoutTree& tree, const LayoutContext& context, const MeasureFn& measure,
                    std::vector<LayoutBox>& out) {
    Solver(tree, context, measure, out).run();
}

}  // namespace engine::ui
