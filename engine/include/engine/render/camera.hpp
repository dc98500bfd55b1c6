#pragma once
// 2D cameras: order, viewport, orthographic projection, render target, clear colour, MSAA,
// HDR with bloom and tone mapping; and conversions between world and viewport positions.
//
// Cameras draw in increasing `order` (ties: spawn order), each over what the ones before
// left in the same target. Viewport positions are logical pixels from the viewport's top-left.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/core/asset.hpp"
#include "engine/core/math.hpp"
#include "engine/render/bloom.hpp"
#include "engine/render/color.hpp"
#include "engine/render/image.hpp"
#include "engine/render/transform.hpp"

namespace engine {

// Resource: the colour cameras with ClearColorConfig::Default clear to.
struct ClearColor {
    Color color = Color::srgb(0.169f, 0.169f, 0.169f);
};

// Default: clear to ClearColor, but only when the camera is the first to draw into its target
// in the frame; Custom: always clear to `color`; None: draw over what the target holds.
struct ClearColorConfig {
    enum class Kind : std::uint8_t { Default, Custom, None };
    Kind kind = Kind::Default;
    Color color{};
    static ClearColorConfig default_color() { return {}; }
    static ClearColorConfig custom(Color c) { return {Kind::Custom, c}; }
    static ClearColorConfig none() { return {Kind::None, {}}; }
};

// A rectangle of the target in physical pixels (origin top-left).
struct Viewport {
    std::uint32_t x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    float depth_min = 0.0f, depth_max = 1.0f;
};

// Where a camera draws: the primary window (no image) or an image made as a render target.
struct RenderTarget {
    Handle<Image> image{};  // empty: the primary window
    static RenderTarget window() { return {}; }
    static RenderTarget to_image(Handle<Image> h) { return {std::move(h)}; }
    bool is_window() const { return !image; }
};

// How the orthographic area follows the viewport.
struct ScalingMode {
    enum class Kind : std::uint8_t {
        WindowSize,       // one world unit per logical pixel
        Fixed,            // exactly width x height world units, stretched to the viewport
        AutoMin,          // at least width x height, keeping the aspect ratio
        AutoMax,          // at most width x height, keeping the aspect ratio
        FixedVertical,    // height world units high
        FixedHorizontal,  // width world units wide
    };
    Kind kind = Kind::WindowSize;
    float width = 1.0f, height = 1.0f;
    static ScalingMode window_size() { return {}; }
    static ScalingMode fixed(float w, float h) { return {Kind::Fixed, w, h}; }
};

struct OrthographicProjection {
    float near_plane = -1000.0f, far_plane = 1000.0f;
    Vec2 viewport_origin{0.5f, 0.5f};  // which point of the area the camera's position is
    ScalingMode scaling_mode{};
    float scale = 1.0f;
    // Computed: the visible area in camera space (left, bottom, right, top).
    float area_left = 0, area_bottom = 0, area_right = 0, area_top = 0;
    // Recomputes the area for a viewport of the given logical size.
    void update(float logical_width, float logical_height);
    Mat4 matrix() const;
};

// Why a viewport position has no world position.
enum class ViewportConversionError : std::uint8_t {
    NoViewportSize,  // the camera's target size is not computed yet, or the viewport is empty
    NotInvertible,   // the view-projection matrix cannot be inverted
    NotFinite,       // the result is not a finite point
};
// "NoViewportSize", "NotInvertible" or "NotFinite".
std::string_view to_string(ViewportConversionError error);

// A world point, or why the conversion failed.
using ViewportToWorld = std::variant<Vec2, ViewportConversionError>;

struct Camera {
    std::int32_t order = 0;
    std::optional<Viewport> viewport{};
    bool is_active = true;
    ClearColorConfig clear_color{};
    RenderTarget target{};
    std::uint32_t msaa_samples = 1;  // 1 or 4
    bool hdr = false;
    Tonemapping tonemapping = Tonemapping::TonyMcMapface;  // applied with hdr

    // Computed each frame by camera_system: the target's physical size and scale factor.
    struct Computed {
        std::uint32_t target_width = 0, target_height = 0;
        float scale_factor = 1.0f;
        Mat4 projection = Mat4::identity();
        bool valid = false;
    } computed{};

    // The viewport's physical rectangle cut to the target (the whole target when there is no
    // viewport); none before the target is known or when the viewport lies outside it.
    std::optional<Viewport> physical_viewport() const;
    // The viewport size in logical pixels.
    std::optional<Vec2> logical_viewport_size() const;
    // World position -> viewport position (logical pixels, top-left origin); none when the
    // camera is not computed yet or the point lies outside the depth range.
    std::optional<Vec2> world_to_viewport(const GlobalTransform& camera_transform, Vec3 world) const;
    // Viewport position (logical pixels, top-left origin) -> world position on the z = 0 plane.
    ViewportToWorld viewport_to_world_2d(const GlobalTransform& camera_transform, Vec2 viewport_position) const;
};

// Marker of 2D cameras (with Camera and OrthographicProjection).
struct Camera2d {};

}  // namespace engine
