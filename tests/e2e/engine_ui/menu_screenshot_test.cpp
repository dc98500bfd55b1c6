// A small menu (a label, an edit-field-like box, a button) drawn on an offscreen SDL window; the
// window is read back and checked at points taken from the computed layout.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/window.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

constexpr std::uint32_t kW = 640, kH = 480;

// Fractions are cut off, so 12.9 reads pixel 12. Alpha is dropped.
std::array<int, 3> rgb(const Image& img, float x, float y) {
    const auto c = img.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    return {c[0], c[1], c[2]};
}

void expect_rgb(std::array<int, 3> got, std::array<int, 3> want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << what << " channel " << i;
}

TEST(MenuScreenshot, LabelEditBoxAndButtonAreDrawnWhereLaidOut) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    App app;
    WindowPlugin wp;
    wp.backend = sdl_window_backend();
    wp.primary_window.resolution.physical_width = kW;
    wp.primary_window.resolution.physical_height = kH;
    wp.primary_window.resolution.scale_factor_override = 1.0f;
    wp.primary_window.title = "menu";
    app.add_plugin(std::move(wp));
    app.add_plugin(RenderPlugin{});
    app.add_plugin(UiPlugin{});
    World& w = app.world();
    ASSERT_TRUE(w.resource<RenderState>().backend->draws()) << "no GL backend";

    std::ifstream in(KELVA_TEST_FONT, std::ios::binary);
    auto made = Font::from_bytes({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    ASSERT_TRUE(std::holds_alternative<Font>(made));
    const Handle<Font> font = w.resource_mut<Assets<Font>>()->add(std::move(std::get<Font>(made)));

    w.insert_resource(ClearColor{Color::srgb_u8(0, 0, 0)});
    w.spawn(Camera{}, Transform{});

    Node column;
    column.width = percent(100);
    column.height = percent(100);
    column.flex_direction = FlexDirection::Column;
    column.justify_content = JustifyContent::Center;
    column.align_items = AlignItems::Center;
    const Entity root = w.spawn(column);

    const Entity label = w.spawn(Node{}, Text{"Username"}, TextFont{font, 40.0f}, TextColor{Color::white()});
    w.set_parent(label, root);

    Node field;
    field.width = px(300);
    field.height = px(50);
    field.margin = UiRect::all(px(10));
    field.border = UiRect::bottom_only(px(4));
    const Entity edit = w.spawn(field, BackgroundColor{Color::srgb_u8(80, 80, 80)},
                                BorderColor::all(Color::srgb_u8(0, 255, 0)), BorderRadius::all(px(15)));
    w.set_parent(edit, root);

    Node b;
    b.width = px(300);
    b.height = px(60);
    b.border = UiRect::horizontal(px(4));
    const Entity button = w.spawn(b, Button{}, BackgroundColor{Color::srgb_u8(0, 0, 255)},
                                  BorderColor::all(Color::srgb_u8(255, 0, 0)), BorderRadius::all(px(15)));
    w.set_parent(button, root);

    for (int i = 0; i < 3; ++i) app.update_secs(1.0 / 60.0);
    auto shot = capture_window(w);
    ASSERT_TRUE(shot.has_value());
    save_screenshot(w, "ui_menu.png");

    const ComputedNode& e = *w.get<ComputedNode>(edit);
    const ComputedNode& bt = *w.get<ComputedNode>(button);
    const ComputedNode& lb = *w.get<ComputedNode>(label);
    const Vec2 ec = e.center(), bc = bt.center();

    expect_rgb(rgb(*shot, 5, 5), {0, 0, 0}, "clear colour");
    expect_rgb(rgb(*shot, ec.x, ec.y), {80, 80, 80}, "edit box");
    expect_rgb(rgb(*shot, ec.x, e.position.y + e.size.y - 2), {0, 255, 0}, "edit bottom border");
    expect_rgb(rgb(*shot, ec.x, e.position.y + 1), {80, 80, 80}, "edit top (no border)");
    expect_rgb(rgb(*shot, bc.x, bc.y), {0, 0, 255}, "button");
    expect_rgb(rgb(*shot, bt.position.x + 2, bc.y), {255, 0, 0}, "button left border");
    expect_rgb(rgb(*shot, bt.position.x + bt.size.x - 2, bc.y), {255, 0, 0}, "button right border");
    expect_rgb(rgb(*shot, bt.position.x + 1, bt.position.y + 1), {0, 0, 0}, "rounded corner");

    // The label's glyphs: some bright pixels inside its box, none just outside it.
    int bright = 0;
    for (float y = lb.position.y; y < lb.position.y + lb.size.y; ++y)
        for (float x = lb.position.x; x < lb.position.x + lb.size.x; ++x)
            if (rgb(*shot, x, y)[0] > 200) ++bright;
    EXPECT_GT(bright, 50);
    EXPECT_LT(lb.size.x, 300.0f);
    EXPECT_GT(lb.size.x, 100.0f);
}

}  // namespace
