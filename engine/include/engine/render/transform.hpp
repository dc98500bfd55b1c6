#pragma once
// Local and global transforms. Propagation (see transform_plugin.hpp) writes GlobalTransform =
// parent GlobalTransform * local Transform for every entity with a Transform.

#include "engine/core/math.hpp"

namespace engine {

struct Transform {
    Vec3 translation{0, 0, 0};
    Quat rotation{};
    Vec3 scale{1, 1, 1};

    static Transform from_xyz(float x, float y, float z) { return Transform{{x, y, z}, {}, {1, 1, 1}}; }
    static Transform from_translation(Vec3 t) { return Transform{t, {}, {1, 1, 1}}; }
    Transform with_rotation(Quat q) const { return Transform{translation, q, scale}; }
    Transform with_scale(Vec3 s) const { return Transform{translation, rotation, s}; }
    Mat4 matrix() const { return Mat4::from_trs(translation, rotation, scale); }
    // Applies this transform to a point.
    Vec3 transform_point(Vec3 p) const { return translation + rotation * (scale * p); }
    bool operator==(const Transform&) const = default;
};

// The world-space affine transform of an entity, computed by propagation.
struct GlobalTransform {
    Mat4 matrix = Mat4::identity();

    static GlobalTransform from(const Transform& t) { return {t.matrix()}; }
    Vec3 translation() const { return matrix.translation(); }
    Vec3 transform_point(Vec3 p) const { return matrix.transform_point(p); }
    GlobalTransform mul(const Transform& child) const { return {matrix * child.matrix()}; }
    bool operator==(const GlobalTransform&) const = default;
};

}  // namespace engine
