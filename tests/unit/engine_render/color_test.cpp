#include "engine/render/color.hpp"

#include <gtest/gtest.h>

#include "engine/core/math.hpp"

namespace {

TEST(Color, SrgbEncodingMatchesKnownValues) {
    struct Case {
        float encoded, linear;
    };
    const Case cases[] = {{0.0f, 0.0f}, {0.04045f, 0.0031308f}, {0.5f, 0.21404f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(engine::srgb_to_linear(c.encoded), c.linear, 1e-4f) << c.encoded;
        EXPECT_NEAR(engine::linear_to_srgb(c.linear), c.encoded, 1e-4f) << c.linear;
    }
}

TEST(Color, BytesRoundTripAndAlphaIsNotEncoded) {
    const auto c = engine::Color::srgb_u8(12, 128, 250, 64);
    EXPECT_NEAR(c.a, 64.0f / 255.0f, 1e-6f);
    const auto back = c.to_srgb_u8();
    EXPECT_EQ(back, (std::array<std::uint8_t, 4>{12, 128, 250, 64}));
}

TEST(Color, HdrComponentsClampOnlyWhenEncoded) {
    const auto c = engine::Color::linear(4.0f, -1.0f, 0.5f, 1.0f);
    EXPECT_EQ(c.r, 4.0f);
    const auto s = c.to_srgb_u8();
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(c.premultiplied()[0], 4.0f);
}

TEST(Math, QuaternionRotatesCounterClockwiseAboutZ) {
    const auto q = engine::Quat::from_rotation_z(3.14159265f / 2.0f);
    const auto v = q * engine::Vec3{1, 0, 0};
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    const auto back = q.conjugate() * v;
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
}

TEST(Math, TrsMatrixMatchesComponentwiseTransformAndInverts) {
    const auto q = engine::Quat::from_rotation_z(0.7f);
    const engine::Vec3 t{10, -5, 3}, s{2, 3, 1};
    const auto m = engine::Mat4::from_trs(t, q, s);
    const engine::Vec3 p{1.5f, -2, 0.5f};
    const auto expected = t + q * (s * p);
    const auto got = m.transform_point(p);
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
    const auto back = m.inverse().transform_point(got);
    EXPECT_NEAR(back.x, p.x, 1e-4f);
    EXPECT_NEAR(back.y, p.y, 1e-4f);
    EXPECT_NEAR(back.z, p.z, 1e-4f);
}

}  // namespace
