// The UI layout system. Steps, run only in frames in which something it depends on changed:
//   1. detect changes (node components, hierarchy, window size, UI scale, assets still loading);
//   2. build the layout tree from the UI-node hierarchy (roots: nodes without a UI-node parent);
//   3. lay it out, measuring texts with the renderer's text layout and images by their size;
//   4. resolve visibility, stacking order (ZIndex, GlobalZIndex) and clip rectangles;
//   5. write ComputedNode and the clamped ScrollPosition (only when they differ);
//   6. rebuild the draw list: per node in stacking order its box, image and text, each for the camera
//      that shares the node's render layers (or the renderer's default UI camera).

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/core/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/text2d.hpp"
#include "engine/render/visibility.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window.hpp"

namespace engine::ui {

bool ComputedNode::contains(Vec2 p) const {
    if (p.x < position.x || p.y < position.y || p.x >= position.x + size.x || p.y >= position.y + size.y) return false;
    if (clip && (p.x < clip->x || p.y < clip->y || p.x >= clip->x + clip->width || p.y >= clip->y + clip->height))
        return false;
    return true;
}

namespace {

// Per-type component pointers by entity index, filled once per pass (one walk of each storage
// instead of a lookup per node and component).
template <class... Cs>
class ComponentTables {
public:
    void fill(World& w, std::size_t slots) { (fill_one<Cs>(w, slots), ...); }
    template <class C>
    const C* get(Entity e) const {
        const auto& v = std::get<std::vector<const C*>>(tables_);
        return e.index() < v.size() ? v[e.index()] : nullptr;
    }
    template <class C>
    bool has(Entity e) const {
        return get<C>(e) != nullptr;
    }

private:
    template <class C>
    void fill_one(World& w, std::size_t slots) {
        auto& v = std::get<std::vector<const C*>>(tables_);
        v.assign(slots, nullptr);
        for (auto [e, c] : w.query<Entity, const C>())
            if (e.index() < slots) v[e.index()] = &c;
    }
    std::tuple<std::vector<const Cs*>...> tables_;
};

using Tables =
    ComponentTables<Node, Text, Children, Parent, ImageNode, ScrollPosition, Visibility, ZIndex, GlobalZIndex,
                    BackgroundColor, BorderColor, BorderRadius, TextFont, TextColor, TextBlock, RenderLayers>;

// Text measurements and glyph layouts kept between passes, per text entity, while the text, font,
// size and line breaking stay the same (texts rewritten with the same value every frame cost little).
struct TextCacheEntry {
    std::string text;
    std::uint64_t font = 0;
    float size = 0.0f;
    LineBreak line_break = LineBreak::WordBoundary;
    std::array<std::pair<float, Size2>, 4> measures{};
    std::uint8_t count = 0, next = 0;
    bool has_layout = false;
    float layout_wrap = 0.0f;
    JustifyText layout_justify = JustifyText::Left;
    engine::TextLayout layout;
    bool used = false;

    // Resets the entry unless it describes this text.
    void bind(const std::string& t, std::uint64_t f, float sz, LineBreak lb) {
        if (text == t && font == f && size == sz && line_break == lb) return;
        text = t;
        font = f;
        size = sz;
        line_break = lb;
        count = next = 0;
        has_layout = false;
    }
};
using TextCache = std::unordered_map<std::uint64_t, TextCacheEntry>;

// What the drawing depends on of a camera (its computed values change every frame and do not count).
struct CameraKey {
    Entity entity;
    std::int32_t order = 0;
    bool active = false;
    bool window = false;
    std::uint32_t layers = 0;
    friend bool operator==(const CameraKey&, const CameraKey&) = default;
};

// Entities per tracked component type: a removal shows as a smaller count (additions show as changes).
using ComponentCounts = std::array<std::size_t, 16>;

struct LayoutLocal {
    TextCache text_cache;
    Tables tables;
    bool initialized = false;
    float vw = 0.0f, vh = 0.0f, scale = 0.0f;
    ComponentCounts counts{};
    std::vector<CameraKey> cameras;
    bool pending_assets = false;
    LayoutTree tree;
    std::vector<LayoutBox> boxes;
    std::vector<Entity> entities;  // by tree id
};

template <class C>
bool changed(SystemContext& cx) {
    return !cx.query<Entity>(Changed<C>{}).is_empty();
}

template <class... Cs>
ComponentCounts count_components(const World& w) {
    static_assert(sizeof...(Cs) == std::tuple_size_v<ComponentCounts>);
    return ComponentCounts{w.count<Cs>()...};
}

std::vector<CameraKey> camera_keys(World& w) {
    std::vector<CameraKey> keys;
    for (auto [e, cam, layers] : w.query<Entity, const Camera, Opt<const RenderLayers>>())
        keys.push_back(
            {e, cam.order, cam.is_active, cam.target.is_window(), layers ? layers->mask : RenderLayers{}.mask});
    return keys;
}

bool anything_changed(SystemContext& cx) {
    return changed<Node>(cx) || changed<Parent>(cx) || changed<Children>(cx) || changed<Text>(cx) ||
           changed<TextFont>(cx) || changed<TextColor>(cx) || changed<TextBlock>(cx) || changed<ImageNode>(cx) ||
           changed<BackgroundColor>(cx) || changed<BorderColor>(cx) || changed<BorderRadius>(cx) ||
           changed<ZIndex>(cx) || changed<GlobalZIndex>(cx) || changed<ScrollPosition>(cx) || changed<Visibility>(cx) ||
           changed<RenderLayers>(cx);
}

const Font* font_of(const World& w, const TextFont* tf) {
    const auto* fonts = w.get_resource<Assets<Font>>();
    if (!fonts) return nullptr;
    if (tf && tf->font) return fonts->get(tf->font);
    const auto* def = w.get_resource<DefaultFont>();
    return def ? fonts->get(def->font) : nullptr;
}

Handle<Font> font_handle(const World& w, const TextFont* tf) {
    if (tf && tf->font) return tf->font;
    if (const auto* def = w.get_resource<DefaultFont>()) return def->font;
    return {};
}

TextStyle text_style(const TextFont* tf, const TextBlock* tb, float scale, std::optional<float> wrap) {
    TextStyle s;
    s.size = (tf ? tf->font_size : TextFont{}.font_size) * scale;
    s.wrap_width = wrap;
    if (tb) {
        s.justify = tb->justify;
        s.line_break = tb->line_break;
    }
    return s;
}

// An image leaf without its own aspect ratio keeps the image's, so that a node given only a width or
// a height scales the image instead of stretching it.
void keep_image_ratio(const World& w, const ImageNode* img, Node& style) {
    if (!img || style.aspect_ratio) return;
    const auto* images = w.get_resource<Assets<Image>>();
    const Image* im = images ? images->get(img->image) : nullptr;
    if (!im || im->empty() || im->height() == 0) return;
    style.aspect_ratio = static_cast<float>(im->width()) / static_cast<float>(im->height());
}

// Step 2: depth-first from each root, parents before children. A UI node has a Node style; a Text
// without one is a node with the default style.
void build_tree(World& w, LayoutLocal& st) {
    const Tables& tb = st.tables;
    auto is_ui_node = [&](Entity e) { return tb.has<Node>(e) || tb.has<Text>(e); };
    st.tree.clear();
    st.entities.clear();
    std::vector<Entity> roots;
    auto consider_root = [&](Entity e) {
        const Parent* p = tb.get<Parent>(e);
        if (!p || !is_ui_node(p->entity)) roots.push_back(e);
    };
    for (auto [e, node] : w.query<Entity, const Node>()) {
        (void)node;
        consider_root(e);
    }
    for (auto [e, text] : w.query<Entity, const Text>(Without<Node>{})) {
        (void)text;
        consider_root(e);
    }
    const Node default_node{};
    std::vector<std::pair<Entity, LayoutTree::Id>> stack;
    for (Entity root : roots) {
        stack.clear();
        stack.emplace_back(root, LayoutTree::npos);
        while (!stack.empty()) {
            auto [e, parent] = stack.back();
            stack.pop_back();
            const Node* style = tb.get<Node>(e);
            const LayoutTree::Id id = st.tree.add(style ? *style : default_node, parent);
            st.entities.push_back(e);
            const bool is_text = tb.has<Text>(e);
            const Children* ch = tb.get<Children>(e);
            bool has_node_children = false;
            if (ch) {
                for (auto it = ch->entities.rbegin(); it != ch->entities.rend(); ++it) {
                    if (!is_ui_node(*it)) continue;
                    has_node_children = true;
                    stack.emplace_back(*it, id);
                }
            }
            if (is_text || (!has_node_children && tb.has<ImageNode>(e))) st.tree.set_measured(id, true);
            if (!is_text && !has_node_children) keep_image_ratio(w, tb.get<ImageNode>(e), st.tree.style(id));
            if (const auto* sp = tb.get<ScrollPosition>(e)) st.tree.set_scroll(id, sp->x, sp->y);
        }
    }
}

// Step 3's measuring of one leaf.
Size2 measure_leaf(World& w, const Tables& tb, TextCache& cache, Entity e, float max_width, float scale,
                   bool& pending) {
    if (const Text* t = tb.get<Text>(e)) {
        const TextFont* tf = tb.get<TextFont>(e);
        const Font* font = font_of(w, tf);
        if (!font) {
            pending = true;
            return {};
        }
        const TextStyle style0 = text_style(tf, tb.get<TextBlock>(e), scale, std::nullopt);
        TextCacheEntry& entry = cache[e.to_bits()];
        entry.bind(t->text, font_handle(w, tf).id(), style0.size, style0.line_break);
        entry.used = true;
        for (std::uint8_t i = 0; i < entry.count; ++i)
            if (entry.measures[i].first == max_width) return entry.measures[i].second;
        TextStyle style = style0;
        if (std::isfinite(max_width)) style.wrap_width = max_width;
        const Vec2 m = measure_text(*font, t->text, style);
        const Size2 size{m.x, m.y};
        entry.measures[entry.next] = {max_width, size};
        entry.next = static_cast<std::uint8_t>((entry.next + 1) % entry.measures.size());
        entry.count = static_cast<std::uint8_t>(std::min<std::size_t>(entry.count + 1u, entry.measures.size()));
        return size;
    }
    if (const ImageNode* img = tb.get<ImageNode>(e)) {
        const auto* images = w.get_resource<Assets<Image>>();
        const Image* im = images ? images->get(img->image) : nullptr;
        if (!im || im->empty()) {
            pending = pending || static_cast<bool>(img->image);
            return {};
        }
        const float iw = static_cast<float>(im->width()) * scale, ih = static_cast<float>(im->height()) * scale;
        if (iw <= max_width) return {iw, ih};
        return {max_width, iw > 0.0f ? max_width * ih / iw : 0.0f};
    }
    return {};
}

struct Resolved {
    bool visible = false;
    std::optional<UiRectF> clip;        // the clip this node is drawn in
    std::optional<UiRectF> child_clip;  // the clip its children are drawn in
};

std::optional<UiRectF> intersect(const std::optional<UiRectF>& a, const UiRectF& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width), y1 = std::min(a->y + a->height, b.y + b.height);
    return UiRectF{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Step 4: visibility and clips follow the tree (parents precede children).
std::vector<Resolved> resolve_visibility(const LayoutLocal& st) {
    std::vector<Resolved> out(st.tree.size());
    for (LayoutTree::Id id = 0; id < st.tree.size(); ++id) {
        const Entity e = st.entities[id];
        const LayoutTree::Id p = st.tree.parent(id);
        const bool parent_visible = p == LayoutTree::npos ? true : out[p].visible;
        const Visibility* v = st.tables.get<Visibility>(e);
        bool visible = parent_visible;
        if (v && *v == Visibility::Hidden) visible = false;
        if (v && *v == Visibility::Visible) visible = true;
        const LayoutBox& b = st.boxes[id];
        Resolved& r = out[id];
        r.visible = visible && b.displayed;
        r.clip = p == LayoutTree::npos ? std::nullopt : out[p].child_clip;
        r.child_clip = r.clip;
        const Overflow ov = st.tree.style(id).overflow;
        if (ov.clips_x() || ov.clips_y()) {
            const float inf = std::numeric_limits<float>::max() / 4.0f;
            UiRectF pad{b.global_x + b.border.left, b.global_y + b.border.top,
                        std::max(0.0f, b.width - b.border.left - b.border.right),
                        std::max(0.0f, b.height - b.border.top - b.border.bottom)};
            if (!ov.clips_x()) {
                pad.x = -inf;
                pad.width = 2.0f * inf;
            }
            if (!ov.clips_y()) {
                pad.y = -inf;
                pad.height = 2.0f * inf;
            }
            r.child_clip = intersect(r.clip, pad);
        }
    }
    return out;
}

// Step 4: drawing order. Roots and GlobalZIndex nodes are ordered at the top level by (global, local)
// z; children by ZIndex among their siblings; ties keep the hierarchy order.
std::vector<LayoutTree::Id> stacking_order(const LayoutLocal& st) {
    struct Key {
        std::int32_t global, local;
        LayoutTree::Id id;
    };
    auto local_z = [&](LayoutTree::Id id) {
        const ZIndex* z = st.tables.get<ZIndex>(st.entities[id]);
        return z ? z->value : 0;
    };
    auto global_z = [&](LayoutTree::Id id) -> std::optional<std::int32_t> {
        const GlobalZIndex* g = st.tables.get<GlobalZIndex>(st.entities[id]);
        return g ? std::optional<std::int32_t>(g->value) : std::nullopt;
    };
    std::vector<Key> top;
    for (LayoutTree::Id id = 0; id < st.tree.size(); ++id) {
        const auto g = global_z(id);
        if (st.tree.parent(id) == LayoutTree::npos || g) top.push_back({g.value_or(0), local_z(id), id});
    }
    std::stable_sort(top.begin(), top.end(), [](const Key& a, const Key& b) {
        return a.global != b.global ? a.global < b.global : a.local < b.local;
    });
    std::vector<LayoutTree::Id> order;
    order.reserve(st.tree.size());
    std::vector<LayoutTree::Id> kids;
    std::vector<LayoutTree::Id> stack;
    for (const Key& k : top) {
        stack.push_back(k.id);
        while (!stack.empty()) {
            const LayoutTree::Id id = stack.back();
            stack.pop_back();
            order.push_back(id);
            kids.clear();
            for (LayoutTree::Id c = st.tree.first_child(id); c != LayoutTree::npos; c = st.tree.next_sibling(c))
                if (!global_z(c)) kids.push_back(c);
            std::stable_sort(kids.begin(), kids.end(),
                             [&](LayoutTree::Id a, LayoutTree::Id b) { return local_z(a) < local_z(b); });
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        }
    }
    return order;
}

float corner(Val v, float w, float h, float scale) {
    const float small = std::min(w, h);
    float r = 0.0f;
    switch (v.unit) {
        case Val::Unit::Px:
            r = v.value * scale;
            break;
        case Val::Unit::Percent:
            r = small * v.value / 100.0f;
            break;
        default:
            break;
    }
    return std::clamp(r, 0.0f, small * 0.5f);
}

// Step 6: the camera of a node with render layers is the highest-order active window camera sharing
// one of them; nodes without layers follow their parent; none found: the renderer's default UI camera.
std::vector<Entity> choose_cameras(World& w, const LayoutLocal& st) {
    struct Cam {
        Entity e;
        std::int32_t order;
        RenderLayers layers;
    };
    std::vector<Cam> cams;
    for (auto [e, cam, layers] : w.query<Entity, const Camera, Opt<const RenderLayers>>())
        if (cam.is_active && cam.target.is_window()) cams.push_back({e, cam.order, layers ? *layers : RenderLayers{}});
    std::vector<Entity> out(st.tree.size(), Entity::null());
    for (LayoutTree::Id id = 0; id < st.tree.size(); ++id) {
        const RenderLayers* layers = st.tables.get<RenderLayers>(st.entities[id]);
        if (!layers) {
            const LayoutTree::Id p = st.tree.parent(id);
            if (p != LayoutTree::npos) out[id] = out[p];
            continue;
        }
        const Cam* best = nullptr;
        for (const Cam& c : cams)
            if (c.layers.intersects(*layers) && (!best || c.order >= best->order)) best = &c;
        if (best) out[id] = best->e;
    }
    return out;
}

void draw_node(const World& w, const Tables& tb, TextCache& cache, Entity e, const ComputedNode& cn, Entity camera,
               std::vector<UiDrawItem>& items) {
    // Edges snap to whole physical pixels for crisp boxes; neighbouring edges stay shared.
    const float x0 = std::round(cn.position.x), y0 = std::round(cn.position.y);
    const UiRectF rect{x0, y0, std::round(cn.position.x + cn.size.x) - x0, std::round(cn.position.y + cn.size.y) - y0};
    const BackgroundColor* bg = tb.get<BackgroundColor>(e);
    const BorderColor* bc = tb.get<BorderColor>(e);
    const bool has_border = bc &&
                            (cn.border.left > 0 || cn.border.right > 0 || cn.border.top > 0 || cn.border.bottom > 0) &&
                            (bc->left.a > 0 || bc->right.a > 0 || bc->top.a > 0 || bc->bottom.a > 0);
    if ((bg && bg->color.a > 0.0f) || has_border) {
        UiRoundedRect rr;
        rr.rect = rect;
        if (bg) rr.background = bg->color;
        if (has_border) {
            rr.border_widths = {cn.border.left, cn.border.right, cn.border.top, cn.border.bottom};
            rr.border_colors = {bc->left, bc->right, bc->top, bc->bottom};
        }
        if (const BorderRadius* br = tb.get<BorderRadius>(e)) {
            rr.corner_radii = {corner(br->top_left, rect.width, rect.height, cn.scale),
                               corner(br->top_right, rect.width, rect.height, cn.scale),
                               corner(br->bottom_right, rect.width, rect.height, cn.scale),
                               corner(br->bottom_left, rect.width, rect.height, cn.scale)};
        }
        items.push_back(UiDrawItem{rr, cn.clip, camera});
    }
    const UiRectF padding_box{rect.x + cn.border.left, rect.y + cn.border.top,
                              std::max(0.0f, rect.width - cn.border.left - cn.border.right),
                              std::max(0.0f, rect.height - cn.border.top - cn.border.bottom)};
    if (const ImageNode* img = tb.get<ImageNode>(e); img && img->image) {
        UiImage ui;
        ui.rect = padding_box;
        ui.image = img->image;
        ui.tint = img->color;
        ui.flip_x = img->flip_x;
        ui.flip_y = img->flip_y;
        items.push_back(UiDrawItem{ui, cn.clip, camera});
    }
    if (const Text* t = tb.get<Text>(e); t && !t->text.empty()) {
        const TextFont* tf = tb.get<TextFont>(e);
        const Font* font = font_of(w, tf);
        const auto handle = font_handle(w, tf);
        if (!font || !handle) return;
        const float cx = padding_box.x + cn.padding.left, cy = padding_box.y + cn.padding.top;
        const float cw = std::max(0.0f, padding_box.width - cn.padding.left - cn.padding.right);
        const TextBlock* block = tb.get<TextBlock>(e);
        // Snapping the box to whole pixels can make it up to a pixel narrower than the text it was
        // measured for; that pixel must not wrap the text.
        const TextStyle style = text_style(tf, block, cn.scale, cw + 1.0f);
        TextCacheEntry& entry = cache[e.to_bits()];
        entry.bind(t->text, handle.id(), style.size, style.line_break);
        entry.used = true;
        if (!entry.has_layout || entry.layout_wrap != cw || entry.layout_justify != style.justify) {
            entry.layout = layout_text(*font, t->text, style);
            entry.layout_wrap = cw;
            entry.layout_justify = style.justify;
            entry.has_layout = true;
        }
        const engine::TextLayout& laid = entry.layout;
        float x = cx;
        if (style.justify == JustifyText::Center) x += (cw - laid.size.x) * 0.5f;
        if (style.justify == JustifyText::Right) x += cw - laid.size.x;
        UiGlyphRun run;
        run.origin = Vec2{std::round(x), std::round(cy)};
        run.font = handle;
        run.font_size = style.size;
        const TextColor* tc = tb.get<TextColor>(e);
        run.color = tc ? tc->color : Color::white();
        run.glyphs = laid.glyphs;
        items.push_back(UiDrawItem{std::move(run), cn.clip, camera});
    }
}

}  // namespace

void ui_layout(SystemContext& cx) {
    World& w = cx.world();
    LayoutLocal& st = cx.local<LayoutLocal>();

    // 1. Changes.
    auto window = w.query<const Window>(With<PrimaryWindow>{}).single();
    if (!window) return;
    const Window& win = std::get<0>(*window);
    const float vw = static_cast<float>(win.physical_width()), vh = static_cast<float>(win.physical_height());
    const UiScale* ui_scale = w.get_resource<UiScale>();
    const float scale = (ui_scale ? ui_scale->value : 1.0f) * win.scale_factor();
    // Removed components leave no change mark: they show in the counts of the tracked components.
    const ComponentCounts counts =
        count_components<Node, Text, Parent, Children, ImageNode, ScrollPosition, Visibility, ZIndex, GlobalZIndex,
                         BackgroundColor, BorderColor, BorderRadius, TextFont, TextColor, TextBlock, RenderLayers>(w);
    // Texts and images waiting for their font or image are measured again once an asset arrives.
    const bool assets_arrived =
        st.pending_assets && (cx.resource_changed<Assets<Font>>() || cx.resource_changed<Assets<Image>>() ||
                              cx.resource_changed<DefaultFont>());
    // Drawing depends on which cameras are active, their order, target and layers.
    std::vector<CameraKey> camera_state = camera_keys(w);
    const bool dirty = !st.initialized || assets_arrived || camera_state != st.cameras || vw != st.vw || vh != st.vh ||
                       scale != st.scale || counts != st.counts || anything_changed(cx);
    if (!dirty) return;
    st.initialized = true;
    st.vw = vw;
    st.vh = vh;
    st.scale = scale;
    st.counts = counts;
    st.cameras = std::move(camera_state);
    st.pending_assets = false;

    // 2-3. Tree and layout.
    std::size_t slots = 0;
    for (auto [e, n] : w.query<Entity, const Node>()) {
        (void)n;
        slots = std::max<std::size_t>(slots, e.index() + 1u);
    }
    for (auto [e, t] : w.query<Entity, const Text>()) {
        (void)t;
        slots = std::max<std::size_t>(slots, e.index() + 1u);
    }
    st.tables.fill(w, slots);
    build_tree(w, st);
    bool pending = false;
    compute_layout(
        st.tree, LayoutContext{vw, vh, scale},
        [&](LayoutTree::Id id, float max_width) {
            return measure_leaf(w, st.tables, st.text_cache, st.entities[id], max_width, scale, pending);
        },
        st.boxes);
    st.pending_assets = pending;

    // 4. Visibility, clips, stacking.
    const std::vector<Resolved> resolved = resolve_visibility(st);
    const std::vector<LayoutTree::Id> order = stacking_order(st);
    std::vector<std::uint32_t> stack_index(st.tree.size(), 0);
    for (std::uint32_t i = 0; i < order.size(); ++i) stack_index[order[i]] = i;

    // 5. Results: update existing ComputedNodes in place, insert the new ones; nodes that left the
    // tree are no longer visible.
    std::vector<ComputedNode> computed(st.tree.size());
    std::vector<std::uint32_t> id_of(slots, LayoutTree::npos);
    for (LayoutTree::Id id = 0; id < st.tree.size(); ++id) {
        const LayoutBox& b = st.boxes[id];
        ComputedNode& cn = computed[id];
        cn.position = Vec2{b.global_x, b.global_y};
        cn.size = Vec2{b.width, b.height};
        cn.border = b.border;
        cn.padding = b.padding;
        cn.content_size = Vec2{b.content.width, b.content.height};
        cn.clip = resolved[id].clip;
        cn.stack_index = stack_index[id];
        cn.visible = resolved[id].visible;
        cn.scale = scale;
        id_of[st.entities[id].index()] = id;
    }
    std::vector<bool> written(st.tree.size(), false);
    for (auto [e, cn] : w.query<Entity, Mut<ComputedNode>>()) {
        const std::uint32_t id = e.index() < slots ? id_of[e.index()] : LayoutTree::npos;
        if (id != LayoutTree::npos && st.entities[id] == e) {
            cn.set_if_neq(computed[id]);
            written[id] = true;
        } else if (cn.read().visible) {
            ComputedNode gone = cn.read();
            gone.visible = false;
            cn.set_if_neq(gone);
        }
    }
    for (LayoutTree::Id id = 0; id < st.tree.size(); ++id)
        if (!written[id]) w.insert(st.entities[id], computed[id]);
    for (auto [e, sp] : w.query<Entity, Mut<ScrollPosition>>()) {
        const std::uint32_t id = e.index() < slots ? id_of[e.index()] : LayoutTree::npos;
        if (id == LayoutTree::npos || st.entities[id] != e) continue;
        const LayoutBox& b = st.boxes[id];
        const Overflow ov = st.tree.style(id).overflow;
        const ScrollPosition now = sp.read();
        const ScrollPosition clamped{ov.x == OverflowAxis::Scroll ? b.scroll_x / scale : now.x,
                                     ov.y == OverflowAxis::Scroll ? b.scroll_y / scale : now.y};
        if (std::fabs(clamped.x - now.x) > 1e-4f || std::fabs(clamped.y - now.y) > 1e-4f) sp.set_if_neq(clamped);
    }

    // 6. Draw list.
    auto list = w.get_resource_mut<UiDrawList>();
    if (!list) return;
    const std::vector<Entity> cameras = choose_cameras(w, st);
    std::vector<UiDrawItem>& items = list->items;
    items.clear();
    for (LayoutTree::Id id : order) {
        if (!resolved[id].visible) continue;
        draw_node(w, st.tables, st.text_cache, st.entities[id], computed[id], cameras[id], items);
    }
    for (auto it = st.text_cache.begin(); it != st.text_cache.end();) {
        if (!it->second.used) {
            it = st.text_cache.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace engine::ui
