#include "ecs/game/hud/shipstatus_display.hpp"

#include <algorithm>
#include <cmath>
#include <engine/core/query.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/window.hpp>
#include <model/moving.hpp>
#include <optional>

#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/hud/mod.hpp"

namespace client::ecs::game::hud::shipstatus_display {

using engine::Entity;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kArcStep = 0.034906585f;  // 2 degrees
constexpr float kTwoPi = 6.2831855f;

struct MeshBuilder {
    engine::Mesh mesh;
};

// One band from angle a0 to a1 between radii r0 and r1 (angles clockwise from +y).
void push_ring_arc(MeshBuilder& b, const std::optional<std::pair<Rgba, Rgba>>& colors, float r0, float r1, float a0,
                   float a1, float z) {
    const float span = std::fabs(a1 - a0);
    const std::uint32_t steps = std::max(1u, static_cast<std::uint32_t>(std::ceil(span / kArcStep)));
    const auto m = static_cast<std::uint32_t>(b.mesh.positions.size());
    for (std::uint32_t j = 0; j <= steps; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(steps);
        const float a = a0 + (a1 - a0) * t;
        const float s = std::sin(a);
        const float c = std::cos(a);
        b.mesh.positions.push_back(Vec3{r0 * s, r0 * c, z});
        b.mesh.uvs.push_back(Vec2{0.0f, t});
        b.mesh.positions.push_back(Vec3{r1 * s, r1 * c, z});
        b.mesh.uvs.push_back(Vec2{1.0f, t});
        b.mesh.normals.push_back(Vec3{0.0f, 0.0f, 1.0f});
        b.mesh.normals.push_back(Vec3{0.0f, 0.0f, 1.0f});
        if (colors) {
            b.mesh.colors.push_back(colors->first);
            b.mesh.colors.push_back(colors->second);
        }
    }
    for (std::uint32_t k = 0; k < steps; ++k) {
        const std::uint32_t v = m + 2 * k;
        b.mesh.indices.insert(b.mesh.indices.end(), {v, v + 3, v + 1, v, v + 2, v + 3});
    }
}

engine::Mesh finish_ring_mesh(MeshBuilder&& b) {
    if (b.mesh.colors.size() != b.mesh.positions.size()) b.mesh.colors.resize(b.mesh.positions.size(), EMPTY_COLOR);
    return std::move(b.mesh);
}

float clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float fraction(std::uint8_t percent) {
    return std::min(static_cast<float>(percent) / 100.0f, 1.0f);
}

Rgba lerp(const Rgba& a, const Rgba& b, float k) {
    return {a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k, a[3] + (b[3] - a[3]) * k};
}

// The colour attribute of a gauge's mesh, when it has one for every vertex.
std::vector<Rgba>* colors_of(engine::Assets<engine::Mesh>& meshes, const engine::Mesh2d& handle) {
    engine::Mesh* mesh = meshes.get_mut(handle.mesh);
    if (mesh == nullptr || mesh->colors.size() != mesh->positions.size() || mesh->colors.empty()) return nullptr;
    return &mesh->colors;
}

// Chunk i gets `lit` when i < lit, else the empty colour; `marker` (if any) takes the heat colour.
void paint_segments(std::vector<Rgba>& colors, const SegmentedRing& ring, std::size_t lit, const Rgba& lit_color,
                    std::optional<std::size_t> marker = std::nullopt) {
    if (ring.vertices_per_segment == 0) return;
    const std::size_t chunks = std::min(ring.segments, colors.size() / ring.vertices_per_segment);
    for (std::size_t i = 0; i < chunks; ++i) {
        const Rgba& c = marker == i ? HEAT_COLOR : (i < lit ? lit_color : EMPTY_COLOR);
        const auto first = colors.begin() + static_cast<std::ptrdiff_t>(i * ring.vertices_per_segment);
        std::fill(first, first + static_cast<std::ptrdiff_t>(ring.vertices_per_segment), c);
    }
}

template <class Percent, class Marker>
void update_lit_gauge(engine::SystemContext& cx, const Rgba& lit_color) {
    auto own = cx.query<const Percent>(engine::With<components::OwnShipEntity>{}).single();
    if (!own) return;
    const std::uint8_t p = std::get<0>(*own).value;
    auto meshes = cx.get_resource_mut<engine::Assets<engine::Mesh>>();
    if (!meshes) return;
    auto& store = meshes.get();
    for (auto [ring, handle] : cx.query<const SegmentedRing, const engine::Mesh2d>(engine::With<Marker>{})) {
        auto* colors = colors_of(store, handle);
        if (colors == nullptr) continue;
        paint_segments(*colors, ring, lit_segments(p, ring.segments), lit_color);
    }
}

template <class Marker>
Entity spawn_gauge(engine::World& world, engine::Commands& commands, Entity group, engine::Mesh mesh,
                   engine::Transform transform, Marker marker) {
    auto& meshes = world.resource_mut<engine::Assets<engine::Mesh>>().get();
    auto& materials = world.resource_mut<engine::Assets<engine::ColorMaterial>>().get();
    auto handle = meshes.add(std::move(mesh));
    auto material = materials.add(engine::ColorMaterial{engine::Color::white(), engine::AlphaMode2d::Blend, {}});
    auto gauge = commands.spawn(engine::Mesh2d{handle}, engine::MeshMaterial2d{material}, transform,
                                engine::Visibility::Inherited, engine::RenderLayers::layer(game::HUD_LAYER), marker);
    gauge.set_parent(group);
    return gauge.id();
}

}  // namespace

std::size_t lit_segments(std::uint8_t percent, std::size_t segments) {
    const float lit = std::ceil(fraction(percent) * static_cast<float>(segments));
    return static_cast<std::size_t>(lit);
}

Rgba hull_segment_color(std::uint8_t percent, std::size_t segments, std::size_t index) {
    const float v = clamp01(fraction(percent) * static_cast<float>(segments) - static_cast<float>(index));
    struct Stop {
        float v;
        Rgba rgb;
    };
    static constexpr Stop kStops[] = {{0.0f, {6.0f, 0.05f, 0.0f, 0.0f}},
                                      {0.35f, {5.0f, 1.2f, 0.0f, 0.0f}},
                                      {0.65f, {2.5f, 2.5f, 0.0f, 0.0f}},
                                      {1.0f, {0.0f, 1.0f, 2.0f, 0.0f}}};
    const std::size_t lower = v <= 0.35f ? 0 : (v <= 0.65f ? 1 : 2);
    const Stop& a = kStops[lower];
    const Stop& b = kStops[lower + 1];
    const float k = (v - a.v) / (b.v - a.v);
    const float bright = std::sqrt(v);
    Rgba out;
    for (int c = 0; c < 3; ++c) out[c] = (a.rgb[c] + (b.rgb[c] - a.rgb[c]) * k) * bright;
    out[3] = v;
    return out;
}

ReactorColors reactor_colors(std::uint8_t percent) {
    const float e = fraction(percent);
    ReactorColors out;
    if (e <= 0.9f) {
        const float g = clamp01(e / 0.9f);
        out.disc = {0.1f + 0.25f * g, 0.02f + 0.04f * g, 0.0f, 0.04f + 0.06f * g};
    } else {
        const float g = clamp01((e - 0.9f) / 0.10000002f);
        out.disc = {0.35f + 0.2f * g, 0.06f + 0.04f * g, 0.0f, 0.1f + 0.06f * g};
    }
    static constexpr float kE[] = {0.0f, 0.5f, 0.9f, 1.0f};
    static constexpr Rgba kA[] = {
        {0.6f, 0.2f, 0.03f, 1.0f}, {4.0f, 1.2f, 0.2f, 1.0f}, {20.0f, 6.0f, 1.0f, 1.0f}, {70.0f, 50.0f, 28.0f, 1.0f}};
    static constexpr Rgba kB[] = {
        {0.3f, 0.1f, 0.015f, 1.0f}, {1.6f, 0.4f, 0.0f, 1.0f}, {8.0f, 2.0f, 0.0f, 1.0f}, {35.0f, 20.0f, 8.0f, 1.0f}};
    const std::size_t lower = e <= 0.5f ? 0 : (e <= 0.9f ? 1 : 2);
    const float k = clamp01((e - kE[lower]) / (kE[lower + 1] - kE[lower]));
    out.inner = lerp(kA[lower], kA[lower + 1], k);
    out.outer = lerp(kB[lower], kB[lower + 1], k);
    return out;
}

std::optional<std::size_t> speed_marker(float requested, std::uint16_t max_velocity, std::size_t segments) {
    if (max_velocity == 0 || segments == 0) return std::nullopt;
    const float q = requested / static_cast<float>(max_velocity);
    if (!(q > 0.0f)) return std::nullopt;
    const float n = static_cast<float>(segments);
    const float index = std::min(std::ceil(std::min(q, 1.0f) * n), n);
    return static_cast<std::size_t>(index) - 1;
}

engine::Mesh segmented_ring_mesh(std::size_t n, const Rgba& color, float r0, float r1, float gap) {
    MeshBuilder b;
    const float step = kTwoPi / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float a0 = gap + step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1) - gap;
        push_ring_arc(b, std::make_pair(color, color), r0, r1, a0, a1, 0.0f);
    }
    return finish_ring_mesh(std::move(b));
}

engine::Mesh segmented_arc_mesh(bool mirrored, float r0, float r1) {
    constexpr float kStep = 0.0907571f;
    constexpr float kBase = 3.577925f;
    constexpr float kGap = 0.011344639f;
    MeshBuilder b;
    for (int k = 0; k < 25; ++k) {
        const float lo = static_cast<float>(k) * kStep + kBase + kGap;
        const float hi = static_cast<float>(k + 1) * kStep + kBase - kGap;
        const float a0 = mirrored ? kTwoPi - hi : lo;
        const float a1 = mirrored ? kTwoPi - lo : hi;
        push_ring_arc(b, std::make_pair(EMPTY_COLOR, EMPTY_COLOR), r0, r1, a0, a1, 0.0f);
    }
    return finish_ring_mesh(std::move(b));
}

engine::Mesh heat_ring_mesh(std::size_t* disc_vertices) {
    MeshBuilder b;
    const Rgba none{0.0f, 0.0f, 0.0f, 0.0f};
    push_ring_arc(b, std::make_pair(none, none), 0.5f, 0.9f, 0.0f, kTwoPi, 0.0f);
    if (disc_vertices != nullptr) *disc_vertices = b.mesh.positions.size();
    push_ring_arc(b, std::make_pair(none, none), 0.594f, 0.606f, 0.0f, kTwoPi, 0.002f);
    push_ring_arc(b, std::make_pair(none, none), 0.694f, 0.706f, 0.0f, kTwoPi, 0.002f);
    push_ring_arc(b, std::make_pair(none, none), 0.794f, 0.806f, 0.0f, kTwoPi, 0.002f);
    return finish_ring_mesh(std::move(b));
}

engine::Mesh speed_bar_mesh() {
    engine::Mesh mesh;
    for (std::uint32_t k = 0; k < 40; ++k) {
        const float x0 = 0.08f * static_cast<float>(k) - 1.6f;
        const float x1 = x0 + 0.08f - 0.016f;
        const auto b = static_cast<std::uint32_t>(mesh.positions.size());
        for (const Vec3 p :
             {Vec3{x0, -2.65f, 0.0f}, Vec3{x1, -2.65f, 0.0f}, Vec3{x1, -2.45f, 0.0f}, Vec3{x0, -2.45f, 0.0f}}) {
            mesh.positions.push_back(p);
            mesh.normals.push_back(Vec3{0.0f, 0.0f, 1.0f});
            mesh.uvs.push_back(Vec2{0.0f, 0.0f});
            mesh.colors.push_back(EMPTY_COLOR);
        }
        mesh.indices.insert(mesh.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    return mesh;
}

engine::Transform group_transform(float h) {
    const float c = h * 6.0f / 100.0f * 0.5f;
    const float y = 2.0f * h / 100.0f - h / 2.0f + 2.75f * c;
    return engine::Transform::from_xyz(0.0f, y, 0.0f).with_scale(Vec3{c, c, c});
}

void spawn_ship_status(engine::World& world, engine::Commands commands, float window_height) {
    auto group = commands.spawn(HudElement{}, HudShipStatus{}, engine::Visibility::Inherited,
                                engine::RenderLayers::layer(game::HUD_LAYER), group_transform(window_height));
    const Entity g = group.id();
    const auto ring = [](const engine::Mesh& m, std::size_t n) { return SegmentedRing{n, m.vertex_count() / n}; };

    engine::Mesh shield = segmented_ring_mesh(50, SHIELD_COLOR, 1.4f, 2.0f, 0.03f);
    const SegmentedRing shield_ring = ring(shield, 50);
    const Entity s = spawn_gauge(world, commands, g, std::move(shield), engine::Transform{}, ShieldRing{});
    commands.entity(s).insert(shield_ring);

    engine::Mesh hull = segmented_ring_mesh(10, HULL_FULL_COLOR, 1.0f, 1.25f, 0.05f);
    const SegmentedRing hull_ring = ring(hull, 10);
    const Entity h =
        spawn_gauge(world, commands, g, std::move(hull), engine::Transform::from_xyz(0.0f, 0.0f, 0.1f), HullRing{});
    commands.entity(h).insert(hull_ring);

    std::size_t disc = 0;
    engine::Mesh heat = heat_ring_mesh(&disc);
    spawn_gauge(world, commands, g, std::move(heat), engine::Transform::from_xyz(0.0f, 0.0f, 0.2f), HeatRing{disc});

    const auto arc = [&](engine::Mesh m, auto marker) {
        const SegmentedRing sr = ring(m, 25);
        const Entity e = spawn_gauge(world, commands, g, std::move(m), engine::Transform{}, marker);
        commands.entity(e).insert(sr);
    };
    arc(segmented_arc_mesh(false, 2.42f, 2.55f), PhaserHeatArc{});
    arc(segmented_arc_mesh(false, 2.25f, 2.38f), TorpedoHeatArc{});
    arc(segmented_arc_mesh(true, 2.25f, 2.55f), EnergyArc{});

    engine::Mesh speed = speed_bar_mesh();
    const SegmentedRing speed_ring = ring(speed, 40);
    const Entity sp = spawn_gauge(world, commands, g, std::move(speed), engine::Transform{}, SpeedBar{});
    commands.entity(sp).insert(speed_ring);
}

void on_resize_ring(engine::SystemContext& cx) {
    const auto resized = cx.read<engine::WindowResized>();
    if (resized.empty()) return;
    const engine::WindowResized& last = resized.back().get();
    if (!(last.width > 0.0f) || !(last.height > 0.0f)) return;
    const engine::Transform t = group_transform(last.height);
    for (auto [transform] : cx.query<engine::Mut<engine::Transform>>(engine::With<HudShipStatus>{})) *transform = t;
}

void update_shield(engine::SystemContext& cx) {
    update_lit_gauge<components::ShieldPercent, ShieldRing>(cx, SHIELD_COLOR);
}

void update_energy(engine::SystemContext& cx) {
    update_lit_gauge<components::EnergyPercent, EnergyArc>(cx, ENERGY_COLOR);
}

void update_phaser_heat(engine::SystemContext& cx) {
    update_lit_gauge<components::PhaserHeatPercent, PhaserHeatArc>(cx, HEAT_COLOR);
}

void update_torpedo_heat(engine::SystemContext& cx) {
    update_lit_gauge<components::TorpedoHeatPercent, TorpedoHeatArc>(cx, HEAT_COLOR);
}

void update_hull(engine::SystemContext& cx) {
    auto own = cx.query<const components::HullPercent>(engine::With<components::OwnShipEntity>{}).single();
    if (!own) return;
    const std::uint8_t p = std::get<0>(*own).value;
    auto meshes = cx.get_resource_mut<engine::Assets<engine::Mesh>>();
    if (!meshes) return;
    auto& store = meshes.get();
    for (auto [ring, handle] : cx.query<const SegmentedRing, const engine::Mesh2d>(engine::With<HullRing>{})) {
        auto* colors = colors_of(store, handle);
        if (colors == nullptr || ring.vertices_per_segment == 0) continue;
        const std::size_t chunks = std::min(ring.segments, colors->size() / ring.vertices_per_segment);
        for (std::size_t i = 0; i < chunks; ++i) {
            const Rgba c = hull_segment_color(p, ring.segments, i);
            const auto first = colors->begin() + static_cast<std::ptrdiff_t>(i * ring.vertices_per_segment);
            std::fill(first, first + static_cast<std::ptrdiff_t>(ring.vertices_per_segment), c);
        }
    }
}

void update_reactor_heat(engine::SystemContext& cx) {
    auto own = cx.query<const components::EngineHeatPercent>(engine::With<components::OwnShipEntity>{}).single();
    if (!own) return;
    const ReactorColors rc = reactor_colors(std::get<0>(*own).value);
    auto meshes = cx.get_resource_mut<engine::Assets<engine::Mesh>>();
    if (!meshes) return;
    auto& store = meshes.get();
    for (auto [heat, handle] : cx.query<const HeatRing, const engine::Mesh2d>()) {
        auto* colors = colors_of(store, handle);
        if (colors == nullptr) continue;
        const std::size_t disc = std::min(heat.disc_vertices, colors->size());
        std::fill(colors->begin(), colors->begin() + static_cast<std::ptrdiff_t>(disc), rc.disc);
        for (std::size_t j = disc; j < colors->size(); ++j) (*colors)[j] = ((j - disc) % 2 == 0) ? rc.inner : rc.outer;
    }
}

void update_speed(engine::SystemContext& cx) {
    auto own = cx.query<Entity, const components::VelocityPercent, const components::MaxVelocity>(
                     engine::With<components::OwnShipEntity>{})
                   .single();
    if (!own) return;
    const auto& [ship, percent, max_velocity] = *own;
    const auto* requested = cx.get_resource<control::RequestedSpeed>();
    auto meshes = cx.get_resource_mut<engine::Assets<engine::Mesh>>();
    if (!meshes) return;
    auto& store = meshes.get();
    for (auto [ring, handle] : cx.query<const SegmentedRing, const engine::Mesh2d>(engine::With<SpeedBar>{})) {
        auto* colors = colors_of(store, handle);
        if (colors == nullptr) continue;
        std::optional<std::size_t> marker;
        if (requested != nullptr && requested->ship == ship)
            marker = speed_marker(requested->speed, max_velocity.value, ring.segments);
        paint_segments(*colors, ring, lit_segments(percent.value, ring.segments), SPEED_COLOR, marker);
    }
}

}  // namespace client::ecs::game::hud::shipstatus_display
