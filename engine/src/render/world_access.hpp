#pragma once
// Internal (not API): world lookups shared by the render systems.

#include "engine/core/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/sprite.hpp"
#include "engine/render/text2d.hpp"
#include "engine/render/transform.hpp"
#include "engine/render/ui_draw.hpp"
#include "engine/render/visibility.hpp"
#include "engine/window/window.hpp"

namespace engine::detail {

template <class R>
R* resource_ptr(World& w) {
    auto m = w.get_resource_mut<R>();
    return m ? &m.bypass_change_detection() : nullptr;
}

template <class C>
const C* component_ptr(const World& w, Entity e) {
    return w.get<C>(e);
}

template <class T>
std::uint64_t handle_key(const Handle<T>& h) {
    return h.id();
}

inline const Window* primary_window(World& w) {
    for (auto [e, win] : w.query<Entity, const Window>(With<PrimaryWindow>{})) {
        (void)e;
        return &win;
    }
    return nullptr;
}

inline bool visible(const World& w, Entity e) {
    const InheritedVisibility* iv = w.get<InheritedVisibility>(e);
    return iv == nullptr || iv->visible;
}

template <class F>
void for_each_camera(World& w, F&& f) {
    for (auto [e, cam, gt, layers] : w.query<Entity, const Camera, const GlobalTransform, Opt<const RenderLayers>>())
        f(e, cam, gt, layers, w.has<IsDefaultUiCamera>(e));
}

// Visits visible drawables in spawn order per kind (sprites, meshes, texts).
template <class Kind, class F>
void for_each_drawable(World& w, F&& f) {
    for (auto [e, s, gt, layers] : w.query<Entity, const Sprite, const GlobalTransform, Opt<const RenderLayers>>())
        if (visible(w, e)) f(e, Kind::Sprite, gt, layers);
    for (auto [e, m, gt, layers] : w.query<Entity, const Mesh2d, const GlobalTransform, Opt<const RenderLayers>>())
        if (visible(w, e)) f(e, Kind::Mesh, gt, layers);
    for (auto [e, t, gt, layers] : w.query<Entity, const Text2d, const GlobalTransform, Opt<const RenderLayers>>())
        if (visible(w, e)) f(e, Kind::Text, gt, layers);
}

}  // namespace engine::detail
