#pragma once
// Visibility and render layers of drawn entities.

#include <cstdint>
#include <initializer_list>

namespace engine {

// Explicit visibility of an entity. `Inherited` follows the parent (roots count as visible);
// `Visible` shows the entity even under a hidden parent; `Hidden` hides it and, through
// inheritance, the children that inherit.
enum class Visibility : std::uint8_t { Inherited, Hidden, Visible };

// Computed each frame by visibility propagation: whether the entity is shown.
struct InheritedVisibility {
    bool visible = true;
    constexpr bool operator==(const InheritedVisibility&) const = default;
};

// A set of up to 32 render layers. Entities without the component are on layer 0; a camera
// draws an entity when their layer sets intersect.
struct RenderLayers {
    std::uint32_t mask = 1u;
    // The set holding the one layer `n` (0..31).
    static constexpr RenderLayers layer(unsigned n) { return RenderLayers{1u << n}; }
    // The set holding the given layers.
    static constexpr RenderLayers from_layers(std::initializer_list<unsigned> layers) {
        RenderLayers r{0u};
        for (unsigned n : layers) r.mask |= 1u << n;
        return r;
    }
    static constexpr RenderLayers none() { return RenderLayers{0u}; }
    constexpr RenderLayers with(unsigned n) const { return RenderLayers{mask | (1u << n)}; }
    constexpr bool contains(unsigned n) const { return (mask >> n) & 1u; }
    constexpr bool intersects(RenderLayers o) const { return (mask & o.mask) != 0u; }
    constexpr bool operator==(const RenderLayers&) const = default;
};

}  // namespace engine
