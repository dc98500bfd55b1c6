// Headless render semantics: transforms, visibility, cameras, extraction (null backend).

#include <gtest/gtest.h>

#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"
#include "support/headless_app.hpp"

namespace {

using namespace engine;

TEST(Transforms, PropagateThroughHierarchyAndFollowChanges) {
    auto app = test::make_app();
    World& w = app->world();
    const Entity parent = w.spawn(Transform::from_xyz(10, 0, 1).with_rotation(Quat::from_rotation_z(1.5707964f)));
    const Entity child = w.spawn(Transform::from_xyz(5, 0, 2).with_scale({2, 2, 1}));
    const Entity grandchild = w.spawn(Transform::from_xyz(1, 0, 0));
    w.set_parent(child, parent);
    w.set_parent(grandchild, child);
    app->update_secs(1.0 / 60.0);
    auto near = [](Vec3 a, Vec3 b) { return (a - b).length() < 1e-4f; };
    EXPECT_TRUE(near(w.get<GlobalTransform>(child)->translation(), {10, 5, 3}));
    // The child's scale 2 applies to the grandchild's offset, rotated by the parent.
    EXPECT_TRUE(near(w.get<GlobalTransform>(grandchild)->translation(), {10, 7, 3}));
    w.get_mut<Transform>(parent)->translation = {0, 0, 0};
    app->update_secs(1.0 / 60.0);
    EXPECT_TRUE(near(w.get<GlobalTransform>(grandchild)->translation(), {0, 7, 2}));
}

TEST(Visibility, InheritanceTable) {
    struct Case {
        Visibility parent, child;
        bool child_shown;
    };
    const Case cases[] = {
        {Visibility::Inherited, Visibility::Inherited, true}, {Visibility::Hidden, Visibility::Inherited, false},
        {Visibility::Hidden, Visibility::Visible, true},      {Visibility::Visible, Visibility::Hidden, false},
        {Visibility::Visible, Visibility::Inherited, true},
    };
    for (const auto& c : cases) {
        auto app = test::make_app();
        World& w = app->world();
        const Entity root = w.spawn(Transform{}, Visibility::Inherited);
        const Entity parent = w.spawn(Transform{}, c.parent);
        const Entity child = w.spawn(Transform{}, c.child);
        const Entity grandchild = w.spawn(Transform{}, Visibility::Inherited);
        w.set_parent(parent, root);
        w.set_parent(child, parent);
        w.set_parent(grandchild, child);
        app->update_secs(1.0 / 60.0);
        EXPECT_EQ(w.get<InheritedVisibility>(child)->visible, c.child_shown);
        EXPECT_EQ(w.get<InheritedVisibility>(grandchild)->visible, c.child_shown);
    }
}

TEST(Drawables, GetDefaultComponentsAfterOneFrame) {
    auto app = test::make_app();
    World& w = app->world();
    auto& images = w.resource_mut<Assets<Image>>().get();
    const Entity e = w.spawn(Sprite::from_image(images.add(Image::blank(4, 4))));
    EXPECT_FALSE(w.has<Visibility>(e));
    app->update_secs(1.0 / 60.0);
    EXPECT_TRUE(w.has<Visibility>(e));
    EXPECT_TRUE(w.has<GlobalTransform>(e));
    EXPECT_TRUE(w.has<InheritedVisibility>(e));
}

TEST(Cameras, FixedAreaProjectionAndViewportConversionsRoundTrip) {
    auto app = test::make_app(1280, 720);
    World& w = app->world();
    OrthographicProjection proj;
    proj.near_plane = 0.0f;
    proj.far_plane = 1500.0f;
    const float k = 100000.0f / 1280.0f * 0.3f;
    proj.scaling_mode = ScalingMode::fixed(k * 1280.0f, k * 720.0f);
    const Entity cam = w.spawn(Camera{}, proj, Transform::from_xyz(1000, -500, 100));
    app->update_secs(1.0 / 60.0);
    const Camera& c = *w.get<Camera>(cam);
    const GlobalTransform& gt = *w.get<GlobalTransform>(cam);
    // The camera's position is the viewport centre.
    auto centre = c.world_to_viewport(gt, {1000, -500, -100});
    ASSERT_TRUE(centre.has_value());
    EXPECT_NEAR(centre->x, 640.0f, 1e-2f);
    EXPECT_NEAR(centre->y, 360.0f, 1e-2f);
    // 30000 units across: the right edge is 15000 units away; y grows downward.
    auto top_right = c.world_to_viewport(gt, {1000 + 15000, -500 + 8437.5f, 0});
    ASSERT_TRUE(top_right.has_value());
    EXPECT_NEAR(top_right->x, 1280.0f, 0.1f);
    EXPECT_NEAR(top_right->y, 0.0f, 0.1f);
    // Outside the depth range (behind the camera) there is no viewport position; the near and
    // far planes themselves are inside.
    EXPECT_FALSE(c.world_to_viewport(gt, {1000, -500, 200}).has_value());
    EXPECT_FALSE(c.world_to_viewport(gt, {1000, -500, -1450}).has_value());
    EXPECT_TRUE(c.world_to_viewport(gt, {1000, -500, 100}).has_value());
    EXPECT_TRUE(c.world_to_viewport(gt, {1000, -500, -1400}).has_value());
    const auto converted = c.viewport_to_world_2d(gt, {320, 540});
    const Vec2* world = std::get_if<Vec2>(&converted);
    ASSERT_NE(world, nullptr);
    EXPECT_NEAR(world->x, 1000 - 7500.0f, 0.5f);
    EXPECT_NEAR(world->y, -500 - 4218.75f, 0.5f);
}

TEST(Cameras, ScaleFactorOverrideMakesLogicalViewportSmaller) {
    auto app = test::make_app(1280, 720);
    World& w = app->world();
    for (auto [e, win] : w.query<Entity, Mut<Window>>()) {
        (void)e;
        win->resolution.scale_factor_override = 2.0f;
    }
    const Entity cam = w.spawn(Camera{}, Transform{});
    app->update_secs(1.0 / 60.0);
    const Camera& c = *w.get<Camera>(cam);
    // Default projection: one world unit per logical pixel, centred.
    auto p = c.world_to_viewport(*w.get<GlobalTransform>(cam), {320, 180, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, 640.0f, 1e-3f);
    EXPECT_NEAR(p->y, 0.0f, 1e-3f);
}

TEST(Cameras, ViewportIsCutToTheTargetForProjectionPassAndConversions) {
    // A 100 x 80 window; the viewport as set, the rectangle drawn, and whether the camera draws.
    struct Case {
        Viewport set;
        std::optional<Viewport> drawn;
    };
    const Case cases[] = {
        {{10, 20, 50, 40}, Viewport{10, 20, 50, 40}},
        {{0, 0, 200, 160}, Viewport{0, 0, 100, 80}},     // larger than the window
        {{60, 50, 100, 100}, Viewport{60, 50, 40, 30}},  // over the right and bottom edges
        {{100, 0, 10, 10}, std::nullopt},                // starts right of the window
        {{0, 80, 10, 10}, std::nullopt},                 // starts below it
    };
    for (const auto& c : cases) {
        auto app = test::make_app(100, 80);
        World& w = app->world();
        Camera cam;
        cam.viewport = c.set;
        const Entity e = w.spawn(cam, Transform{});
        app->update_secs(1.0 / 60.0);
        const Camera& got = *w.get<Camera>(e);
        const auto vp = got.physical_viewport();
        const auto& passes = w.resource<RenderState>().last_frame.passes;
        const std::string label = std::to_string(c.set.x) + "," + std::to_string(c.set.y);
        if (!c.drawn) {
            EXPECT_FALSE(vp.has_value()) << label;
            EXPECT_TRUE(passes.empty()) << label;
            EXPECT_EQ(std::get<ViewportConversionError>(got.viewport_to_world_2d(*w.get<GlobalTransform>(e), {1, 1})),
                      ViewportConversionError::NoViewportSize)
                << label;
            continue;
        }
        ASSERT_TRUE(vp.has_value()) << label;
        EXPECT_EQ(std::tie(vp->x, vp->y, vp->width, vp->height),
                  std::tie(c.drawn->x, c.drawn->y, c.drawn->width, c.drawn->height))
            << label;
        ASSERT_EQ(passes.size(), 1u) << label;
        EXPECT_EQ(std::tie(passes[0].x, passes[0].y, passes[0].width, passes[0].height),
                  std::tie(c.drawn->x, c.drawn->y, c.drawn->width, c.drawn->height))
            << label;
        // One world unit per pixel of the drawn rectangle: its right edge is half its width away.
        const auto edge = got.world_to_viewport(*w.get<GlobalTransform>(e), {c.drawn->width / 2.0f, 0, 0});
        ASSERT_TRUE(edge.has_value()) << label;
        EXPECT_NEAR(edge->x, static_cast<float>(c.drawn->width), 1e-3f) << label;
    }
}

TEST(Cameras, WithoutComputedTargetConversionFails) {
    Camera c;
    const auto converted = c.viewport_to_world_2d(GlobalTransform{}, {1, 1});
    ASSERT_TRUE(std::holds_alternative<ViewportConversionError>(converted));
    EXPECT_EQ(std::get<ViewportConversionError>(converted), ViewportConversionError::NoViewportSize);
    EXPECT_EQ(to_string(ViewportConversionError::NoViewportSize), "NoViewportSize");
    EXPECT_FALSE(c.world_to_viewport(GlobalTransform{}, {0, 0, 0}).has_value());
}

// Scene fixture: one window camera, a 2x2 image, helpers to read the extracted pass.
class Extraction : public ::testing::Test {
protected:
    void SetUp() override {
        app_ = test::make_app(100, 100);
        World& w = app_->world();
        image_ = w.resource_mut<Assets<Image>>()->add(Image::blank(8, 4, Color::white()));
        camera_ = w.spawn(Camera{}, Transform{});
    }
    World& world() { return app_->world(); }
    const RenderFrame& frame() {
        app_->update_secs(1.0 / 60.0);
        return world().resource<RenderState>().last_frame;
    }
    std::unique_ptr<App> app_;
    Handle<Image> image_;
    Entity camera_;
};

TEST_F(Extraction, SortsByZStablyAndFiltersByLayersAndVisibility) {
    Sprite s = Sprite::from_image(image_);
    s.custom_size = Vec2{1, 1};
    auto colored = [&](float r) {
        Sprite c = s;
        c.color = Color::linear(r, 0, 0);
        return c;
    };
    world().spawn(colored(0.1f), Transform::from_xyz(0, 0, 5));
    world().spawn(colored(0.2f), Transform::from_xyz(0, 0, -5));
    world().spawn(colored(0.3f), Transform::from_xyz(0, 0, 5));
    world().spawn(colored(0.4f), Transform::from_xyz(0, 0, 0), RenderLayers::layer(1));  // other layer
    world().spawn(colored(0.5f), Transform::from_xyz(0, 0, 0), Visibility::Hidden);
    const auto& pass = frame().passes.at(0);
    ASSERT_EQ(pass.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(pass.vertices[0].color[0], 0.2f);
    EXPECT_FLOAT_EQ(pass.vertices[4].color[0], 0.1f);
    EXPECT_FLOAT_EQ(pass.vertices[8].color[0], 0.3f);
    ASSERT_EQ(pass.batches.size(), 1u) << "same texture batches together";
}

TEST_F(Extraction, AtlasCellsSizeAndUvsRowByRowFromTopLeft) {
    auto layout = world().resource_mut<Assets<TextureAtlasLayout>>()->add(TextureAtlasLayout::from_grid(4, 2, 2, 2));
    world().spawn(Sprite::from_atlas_image(image_, TextureAtlas{layout, 3}), Transform{});
    const auto& pass = frame().passes.at(0);
    ASSERT_EQ(pass.vertices.size(), 4u);
    // Cell 3 is the bottom-right 4x2 cell of the 8x4 image: u 0.5..1, v 0.5..1; natural size 4x2.
    EXPECT_FLOAT_EQ(pass.vertices[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(pass.vertices[0].uv.y, 1.0f);
    EXPECT_FLOAT_EQ(pass.vertices[2].uv.x, 1.0f);
    EXPECT_FLOAT_EQ(pass.vertices[2].uv.y, 0.5f);
    EXPECT_FLOAT_EQ(pass.vertices[0].position.x, -2.0f);
    EXPECT_FLOAT_EQ(pass.vertices[2].position.y, 1.0f);
}

TEST_F(Extraction, MeshEditsShowInTheSameFrameAndLineStripsBecomeQuads) {
    Mesh strip;
    strip.topology = PrimitiveTopology::LineStrip;
    strip.positions = {{-10, 0, 0}, {0, 10, 0}, {10, 0, 0}};
    strip.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    auto mesh = world().resource_mut<Assets<Mesh>>()->add(strip);
    auto mat = world().resource_mut<Assets<ColorMaterial>>()->add(ColorMaterial{.color = Color::linear(1, 1, 1, 0.5f)});
    world().spawn(Mesh2d{mesh}, MeshMaterial2d{mat}, Transform{});
    {
        const auto& pass = frame().passes.at(0);
        ASSERT_EQ(pass.vertices.size(), 8u);  // two segments, four corners each
        EXPECT_FLOAT_EQ(pass.vertices[0].color[0], 0.5f) << "material alpha premultiplies the vertex colour";
    }
    world().resource_mut<Assets<Mesh>>()->get_mut(mesh)->colors[0] = {0, 0, 0, 1};
    const auto& pass = frame().passes.at(0);
    EXPECT_FLOAT_EQ(pass.vertices[0].color[0], 0.0f);
}

TEST_F(Extraction, GizmoLinesLastOneFrameOnTheirGroupLayers) {
    struct Minimap {};
    world().resource_mut<GizmoStore>()->config<Minimap>().render_layers = RenderLayers::layer(1);
    Gizmos<>(world().resource_mut<GizmoStore>().get())
        .line_gradient({0, 0, 0}, {10, 0, 0}, Color::white(), Color::black());
    Gizmos<Minimap>(world().resource_mut<GizmoStore>().get()).line({0, 0, 0}, {10, 0, 0}, Color::white());
    EXPECT_EQ(frame().passes.at(0).vertices.size(), 4u);
    EXPECT_EQ(frame().passes.at(0).vertices.size(), 0u);
}

TEST_F(Extraction, UiItemsGoToTheDefaultUiCameraAfterWorldItems) {
    const Entity overlay = world().spawn(Camera{.order = 5}, Transform{}, RenderLayers::layer(2));
    UiDrawList list;
    list.items.push_back(
        UiDrawItem{UiRoundedRect{.rect = {0, 0, 10, 10}, .background = Color::white()}, std::nullopt, Entity::null()});
    list.items.push_back(UiDrawItem{UiImage{.rect = {0, 0, 10, 10}, .image = image_}, UiRectF{0, 0, 5, 5}, camera_});
    world().insert_resource(std::move(list));
    const auto& f = frame();
    ASSERT_EQ(f.passes.size(), 2u);
    EXPECT_EQ(f.passes[0].order, 0);
    EXPECT_EQ(f.passes[0].ui_vertices.size(), 4u) << "the item naming a camera goes there";
    EXPECT_FLOAT_EQ(f.passes[0].ui_vertices[0].clip[2], 5.0f);
    EXPECT_EQ(f.passes[1].ui_vertices.size(), 4u) << "the highest-order window camera draws the rest";
    world().insert(camera_, IsDefaultUiCamera{});
    EXPECT_EQ(frame().passes[0].ui_vertices.size(), 8u);
    (void)overlay;
}

TEST_F(Extraction, AWindowOfNoAreaIsNeitherDrawnNorPresentedButImageTargetsAre) {
    auto target = world().resource_mut<Assets<Image>>()->add(Image::render_target(8, 8));
    Camera into;
    into.target = RenderTarget::to_image(target);
    into.order = -1;
    world().spawn(into, Transform{});
    EXPECT_TRUE(frame().has_window);
    inject_resize(world(), 0, 0);  // minimised
    const RenderFrame& minimised = frame();
    EXPECT_FALSE(minimised.has_window);
    ASSERT_EQ(minimised.passes.size(), 1u);
    EXPECT_FALSE(minimised.passes[0].target.window);
    inject_resize(world(), 100, 100);
    const RenderFrame& restored = frame();
    EXPECT_TRUE(restored.has_window);
    EXPECT_EQ(restored.passes.size(), 2u);
}

TEST_F(Extraction, DefaultClearOnlyForTheFirstCameraOfATarget) {
    world().insert_resource(ClearColor{Color::linear(0.1f, 0.2f, 0.3f)});
    world().spawn(Camera{.order = 2}, Transform{});  // default clear, but not first
    Camera custom{.order = 3};
    custom.clear_color = ClearColorConfig::custom(Color::black());
    world().spawn(custom, Transform{});
    const auto& f = frame();
    ASSERT_EQ(f.passes.size(), 3u);
    ASSERT_TRUE(f.passes[0].clear.has_value());
    EXPECT_EQ(*f.passes[0].clear, Color::linear(0.1f, 0.2f, 0.3f));
    EXPECT_FALSE(f.passes[1].clear.has_value());
    ASSERT_TRUE(f.passes[2].clear.has_value()) << "a custom colour always clears";
    EXPECT_EQ(*f.passes[2].clear, Color::black());
}

TEST_F(Extraction, ImageTargetCameraRendersBeforeItsImageIsShown) {
    auto target = world().resource_mut<Assets<Image>>()->add(Image::render_target(16, 16));
    Camera minimap{.order = 1};
    minimap.target = RenderTarget::to_image(target);
    minimap.clear_color = ClearColorConfig::none();
    world().spawn(minimap, Transform{}, RenderLayers::layer(1));
    world().spawn(Sprite::from_image(target), Transform{});
    const auto& f = frame();
    ASSERT_EQ(f.passes.size(), 2u);
    EXPECT_FALSE(f.passes[1].target.window);
    EXPECT_EQ(f.passes[1].target.width, 16u);
    EXPECT_FALSE(f.passes[1].clear.has_value());
    // Resizing the image resizes the target.
    world().resource_mut<Assets<Image>>()->get_mut(target)->resize(32, 8);
    EXPECT_EQ(frame().passes[1].target.height, 8u);
}

}  // namespace

namespace {

TEST(MeshShapes, CircleIsAFanOfCounterClockwiseTrianglesFromTheTop) {
    const engine::Mesh m = engine::Mesh::circle(1000.0f, 32);
    ASSERT_EQ(m.positions.size(), 33u);
    ASSERT_EQ(m.indices.size(), 96u);
    EXPECT_NEAR(m.positions[1].x, 0.0f, 1e-3f);
    EXPECT_NEAR(m.positions[1].y, 1000.0f, 1e-3f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const auto a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
        EXPECT_GT((b - a).cross(c - a).z, 0.0f) << "triangle " << t / 3;
    }
    EXPECT_EQ(m.indices.back(), 1u) << "the last triangle closes the fan";
}

TEST(MeshShapes, GridLayoutWithPaddingAndOffset) {
    const auto l = engine::TextureAtlasLayout::from_grid(10, 20, 3, 2, 2, 4, 1, 5);
    ASSERT_EQ(l.len(), 6u);
    EXPECT_EQ(l.textures[0], (engine::URect{1, 5, 10, 20}));
    EXPECT_EQ(l.textures[2], (engine::URect{1 + 2 * 12, 5, 10, 20}));
    EXPECT_EQ(l.textures[3], (engine::URect{1, 5 + 24, 10, 20}));
    EXPECT_EQ(l.width, 1u + 3 * 10 + 2 * 2);
    EXPECT_EQ(l.height, 5u + 2 * 20 + 4);
}

}  // namespace
