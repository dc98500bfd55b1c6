#pragma once
// Immediate-mode line drawing in named groups. Lines issued during a frame are drawn by the
// cameras sharing the group's render layers at the end of that frame, then forgotten.

#include <cstdint>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/visibility.hpp"

namespace engine {

struct GizmoConfig {
    bool enabled = true;
    float line_width = 2.0f;  // logical pixels
    RenderLayers render_layers{};
};

// The default group.
struct DefaultGizmoConfigGroup {};

struct GizmoLine {
    Vec3 start, end;
    Color start_color, end_color;
};

// Resource: configuration and this frame's lines of every group.
class GizmoStore {
public:
    struct Group {
        GizmoConfig config{};
        std::vector<GizmoLine> lines{};
    };
    template <typename G>
    GizmoConfig& config() {
        return groups_[std::type_index(typeid(G))].config;
    }
    template <typename G>
    Group& group() {
        return groups_[std::type_index(typeid(G))];
    }
    std::unordered_map<std::type_index, Group>& groups() { return groups_; }
    const std::unordered_map<std::type_index, Group>& groups() const { return groups_; }
    // Forgets every line (after drawing).
    void clear_lines() {
        for (auto& [k, g] : groups_) g.lines.clear();
    }

private:
    std::unordered_map<std::type_index, Group> groups_{};
};

// Draws into one group of a GizmoStore.
template <typename G = DefaultGizmoConfigGroup>
class Gizmos {
public:
    explicit Gizmos(GizmoStore& store) : group_(store.group<G>()) {}
    void line(Vec3 a, Vec3 b, Color c) { group_.lines.push_back({a, b, c, c}); }
    void line_gradient(Vec3 a, Vec3 b, Color ca, Color cb) { group_.lines.push_back({a, b, ca, cb}); }
    void line_2d(Vec2 a, Vec2 b, Color c) { line(Vec3{a, 0.0f}, Vec3{b, 0.0f}, c); }
    void line_gradient_2d(Vec2 a, Vec2 b, Color ca, Color cb) { line_gradient(Vec3{a, 0.0f}, Vec3{b, 0.0f}, ca, cb); }
    GizmoConfig& config() { return group_.config; }

private:
    GizmoStore::Group& group_;
};

}  // namespace engine
