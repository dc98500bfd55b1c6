// Picking. Steps: hit test the cursor against the last layout; update the hovered set (out, then over);
// deliver this frame's button messages as press / release / click; refresh the Hovered flags.

#include "engine/ui/picking.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/core/hierarchy.hpp"
#include "engine/core/observer.hpp"
#include "engine/ui/node.hpp"
#include "engine/window/window.hpp"

namespace engine::ui {

namespace {

bool contains(const std::vector<Entity>& v, Entity e) {
    return std::find(v.begin(), v.end(), e) != v.end();
}

// Returns the nodes under p from front to back, highest stack_index first, ending at the first one
// that blocks. A node without Pickable is hoverable and blocks. With hits at 7 (hoverable, not
// blocking), 4 (no Pickable) and 2, the result holds 7 and 4.
std::vector<Entity> hit_test(World& w, Vec2 p) {
    std::vector<std::pair<std::uint32_t, Entity>> hits;
    for (auto [e, cn] : w.query<Entity, const ComputedNode>()) {
        if (cn.visible && cn.contains(p)) hits.emplace_back(cn.stack_index, e);
    }
    std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Entity> hovered;
    for (const auto& [index, e] : hits) {
        (void)index;
        const Pickable* pk = w.get<Pickable>(e);
        if (!pk || pk->is_hoverable) hovered.push_back(e);
        if (!pk || pk->should_block_lower) break;
    }
    return hovered;
}

}  // namespace

void ui_picking(SystemContext& cx) {
    World& w = cx.world();
    auto state = w.get_resource_mut<PointerState>();
    if (!state) return;
    PointerState& st = state.bypass_change_detection();
    st.frame_buttons.clear();

    std::optional<Vec2> cursor;
    if (auto win = w.query<const Window>(With<PrimaryWindow>{}).single())
        cursor = std::get<0>(*win).physical_cursor_position();
    st.position = cursor;
    const Vec2 pos = cursor.value_or(Vec2{});

    // Hovered set.
    std::vector<Entity> now = cursor ? hit_test(w, *cursor) : std::vector<Entity>{};
    const std::vector<Entity> before = st.hovered;
    st.hovered = now;
    for (Entity e : before)
        if (!contains(now, e) && w.is_alive(e)) trigger(w, e, PointerOut{pos});
    for (Entity e : now)
        if (!contains(before, e) && w.is_alive(e)) trigger(w, e, PointerOver{pos});

    // Buttons.
    for (const MouseButtonInput& m : cx.read<MouseButtonInput>()) {
        const auto b = static_cast<std::size_t>(m.button);
        if (b >= st.pressed.size()) continue;
        st.frame_buttons.push_back({m.button, m.state, now});
        if (m.state == ButtonState::Pressed) {
            st.pressed[b] = now;
            for (Entity e : now)
                if (w.is_alive(e)) trigger(w, e, PointerPress{m.button, pos});
        } else {
            const std::vector<Entity> pressed = std::move(st.pressed[b]);
            st.pressed[b].clear();
            for (Entity e : now)
                if (w.is_alive(e)) trigger(w, e, PointerRelease{m.button, pos});
            for (Entity e : now)
                if (contains(pressed, e) && w.is_alive(e)) trigger(w, e, PointerClick{m.button, pos});
        }
    }

    // Hovered flags: the hovered entities and their ancestors.
    std::unordered_set<std::uint64_t> over;
    for (Entity e : now) {
        Entity cur = e;
        for (int depth = 0; depth < 4096 && w.is_alive(cur); ++depth) {
            if (!over.insert(cur.to_bits()).second) break;
            const Parent* p = w.get<Parent>(cur);
            if (!p) break;
            cur = p->entity;
        }
    }
    for (auto [e, h] : w.query<Entity, Mut<Hovered>>()) h.set_if_neq(Hovered{over.count(e.to_bits()) > 0});
}

}  // namespace engine::ui
