#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void OrthographicProjection::update(float w, float h) {
    float pw = w, ph = h;
    const ScalingMode& m = scaling_mode;
    switch (m.kind) {
        case ScalingMode::Kind::WindowSize:
            pw = w;
            ph = h;
            break;
        case ScalingMode::Kind::Fixed:
            pw = m.width;
            ph = m.height;
            break;
        case ScalingMode::Kind::AutoMin:
            if (w * m.height > m.width * h) {
                ph = m.height;
                pw = m.height * w / h;
            } else {
                pw = m.width;
                ph = m.width * h / w;
            }
            break;
        case ScalingMode::Kind::AutoMax:
            if (w * m.height > m.width * h) {
                pw = m.width;
                ph = m.width * h / w;
            } else {
                ph = m.height;
                pw = m.height * w / h;
            }
            break;
        case ScalingMode::Kind::FixedVertical:
            ph = m.height;
            pw = m.height * w / h;
            break;
        case ScalingMode::Kind::FixedHorizontal:
            pw = m.width;
            ph = m.width * h / w;
            break;
    }
    const float ox = pw * viewport_origin.x, oy = ph * viewport_origin.y;
    area_left = -ox * scale;
    area_bottom = -oy * scale;
    area_right = (pw - ox) * scale;
    area_top = (ph - oy) * scale;
}

Mat4 OrthographicProjection::matrix() const {
    // A hair wider than [near, far], so points exactly on a plane (a camera at z 0 with near 0
    // looking at z 0) are not lost to rounding.
    const float pad = std::max(std::abs(far_plane - near_plane) * 1e-5f, 1e-4f);
    return Mat4::orthographic(area_left, area_right, area_bottom, area_top, near_plane - pad, far_plane + pad);
}

std::optional<Viewport> Camera::physical_viewport() const {
    if (!computed.valid) return std::nullopt;
    if (!viewport) return Viewport{0, 0, computed.target_width, computed.target_height, 0.0f, 1.0f};
    // Only the part inside the target is drawn, so projections and conversions use that part.
    Viewport v = *viewport;
    if (v.x >= computed.target_width || v.y >= computed.target_height) return std::nullopt;
    v.width = std::min(v.width, computed.target_width - v.x);
    v.height = std::min(v.height, computed.target_height - v.y);
    return v;
}

std::optional<Vec2> Camera::logical_viewport_size() const {
    const auto vp = physical_viewport();
    if (!vp || vp->width == 0 || vp->height == 0) return std::nullopt;
    return Vec2{static_cast<float>(vp->width) / computed.scale_factor,
                static_cast<float>(vp->height) / computed.scale_factor};
}

std::optional<Vec2> Camera::world_to_viewport(const GlobalTransform& camera_transform, Vec3 world) const {
    const auto size = logical_viewport_size();
    if (!size) return std::nullopt;
    const Mat4 view_proj = computed.projection * camera_transform.matrix.inverse();
    const Vec4 clip = view_proj * Vec4{world, 1.0f};
    if (clip.w == 0.0f) return std::nullopt;
    const Vec3 ndc{clip.x / clip.w, clip.y / clip.w, clip.z / clip.w};
    if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y) || ndc.z < -1.0f || ndc.z > 1.0f) return std::nullopt;
    return Vec2{(ndc.x + 1.0f) * 0.5f * size->x, (1.0f - ndc.y) * 0.5f * size->y};
}

std::string_view to_string(ViewportConversionError error) {
    switch (error) {
        case ViewportConversionError::NoViewportSize:
            return "NoViewportSize";
        case ViewportConversionError::NotInvertible:
            return "NotInvertible";
        case ViewportConversionError::NotFinite:
            return "NotFinite";
    }
    return "Unknown";
}

ViewportToWorld Camera::viewport_to_world_2d(const GlobalTransform& camera_transform, Vec2 p) const {
    const auto size = logical_viewport_size();
    if (!size || !(size->x > 0.0f) || !(size->y > 0.0f)) return ViewportConversionError::NoViewportSize;
    const Vec2 ndc{p.x / size->x * 2.0f - 1.0f, 1.0f - p.y / size->y * 2.0f};
    const Mat4 view_proj = computed.projection * camera_transform.matrix.inverse();
    const Mat4 inv = view_proj.inverse();
    const Vec4 w = inv * Vec4{ndc.x, ndc.y, 0.0f, 1.0f};
    if (w.w == 0.0f) return ViewportConversionError::NotInvertible;
    const Vec2 out{w.x / w.w, w.y / w.w};
    if (!std::isfinite(out.x) || !std::isfinite(out.y)) return ViewportConversionError::NotFinite;
    return out;
}

}  // namespace engine
