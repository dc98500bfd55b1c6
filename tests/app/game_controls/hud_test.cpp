// The HUD in a whole headless client: the gauges' geometry and colours at the percents where f32,
// f64 and integer maths light different segment counts, the group's place for a window height, the
// team list's rows for 32 players with texts, colours and scrolling, and its switch.

#include <gtest/gtest.h>

#include <engine/render/font.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/text.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <map>
#include <model/rank.hpp>

#include "assets/theme.hpp"
#include "control_world.hpp"
#include "ecs/game/control.hpp"
#include "ecs/game/hud/mod.hpp"
#include "ecs/game/hud/shipstatus_display.hpp"
#include "ecs/game/hud/teamlist.hpp"
#include "ecs/game/view.hpp"

namespace {

using namespace game_controls_test;
namespace sd = client::ecs::game::hud::shipstatus_display;
namespace tl = client::ecs::game::hud::teamlist;
using sd::Rgba;

TEST(Gauges, LitSegmentsAreCountedInF32) {
    struct Case {
        std::uint8_t percent;
        std::size_t segments;
        std::size_t lit;  // f32; f64 or integer maths give another count at most of these
    };
    const Case cases[] = {
        {0, 50, 0},   {1, 50, 1},   {100, 50, 50}, {14, 50, 7},   {28, 50, 14},
        {30, 50, 16}, {54, 50, 28}, {56, 50, 28},  {60, 50, 31},  {50, 25, 13},
        {28, 25, 7},  {56, 25, 14}, {60, 25, 16},  {100, 40, 40}, {255, 25, 25},  // above 100 counts as full
    };
    for (const Case& c : cases)
        EXPECT_EQ(sd::lit_segments(c.percent, c.segments), c.lit) << int(c.percent) << " of " << c.segments;
}

TEST(Gauges, MeshesHaveTheirSegmentsAndVertexCounts) {
    const auto shield = sd::segmented_ring_mesh(50, sd::SHIELD_COLOR, 1.4f, 2.0f, 0.03f);
    EXPECT_EQ(shield.vertex_count(), 300u);
    const auto hull = sd::segmented_ring_mesh(10, sd::HULL_FULL_COLOR, 1.0f, 1.25f, 0.05f);
    EXPECT_EQ(hull.vertex_count(), 340u);
    std::size_t disc = 0;
    const auto heat = sd::heat_ring_mesh(&disc);
    EXPECT_EQ(disc, 362u);
    EXPECT_EQ(heat.vertex_count(), 1448u);
    const auto arc = sd::segmented_arc_mesh(false, 2.42f, 2.55f);
    EXPECT_EQ(arc.vertex_count(), 150u);
    EXPECT_EQ(arc.indices.size(), 25u * 2u * 6u);
    const auto bar = sd::speed_bar_mesh();
    EXPECT_EQ(bar.vertex_count(), 160u);
    EXPECT_EQ(
        shield.vertex_count() + hull.vertex_count() + heat.vertex_count() + 3 * arc.vertex_count() + bar.vertex_count(),
        2698u);
    // Segment 0 of the left arcs spans 205.65 to 209.55 degrees (lower left), the mirrored one 150.45 to 154.35.
    const auto angle = [](const engine::Vec3& p) {
        float a = std::atan2(p.x, p.y) * 57.29578f;
        return a < 0 ? a + 360.0f : a;
    };
    EXPECT_NEAR(angle(arc.positions[0]), 205.65f, 1e-3f);
    EXPECT_NEAR(angle(sd::segmented_arc_mesh(true, 2.25f, 2.55f).positions[0]), 150.45f, 1e-3f);
    EXPECT_EQ(bar.positions[0], (engine::Vec3{-1.6f, -2.65f, 0.0f}));
    // The group for a 1080 px high window: scale 32.4, centre 110.7 px above the bottom edge.
    const auto t = sd::group_transform(1080.0f);
    EXPECT_FLOAT_EQ(t.scale.x, 32.4f);
    EXPECT_FLOAT_EQ(t.translation.y, -429.3f);
}

TEST(Gauges, HullAndReactorColours) {
    for (std::size_t i = 0; i < 7; ++i) {
        const Rgba c = sd::hull_segment_color(73, 10, i);
        EXPECT_EQ(c, (Rgba{0.0f, 1.0f, 2.0f, 1.0f})) << i;
    }
    const Rgba seven = sd::hull_segment_color(73, 10, 7);  // fill 0.3 in f32 (0.30000019)
    EXPECT_NEAR(seven[0], 2.817f, 1e-3f);
    EXPECT_NEAR(seven[1], 0.567f, 1e-3f);
    EXPECT_EQ(seven[2], 0.0f);
    EXPECT_FLOAT_EQ(seven[3], 0.73f * 10.0f - 7.0f);
    EXPECT_EQ(sd::hull_segment_color(73, 10, 8)[3], 0.0f);
    EXPECT_EQ(sd::hull_segment_color(0, 10, 0)[3], 0.0f);

    const auto cold = sd::reactor_colors(0);
    EXPECT_EQ(cold.disc, (Rgba{0.1f, 0.02f, 0.0f, 0.04f}));
    EXPECT_EQ(cold.inner, (Rgba{0.6f, 0.2f, 0.03f, 1.0f}));
    EXPECT_EQ(cold.outer, (Rgba{0.3f, 0.1f, 0.015f, 1.0f}));
    const auto hot = sd::reactor_colors(100);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(hot.disc[c], (Rgba{0.55f, 0.1f, 0.0f, 0.16f})[c], 1e-6f);
    EXPECT_EQ(hot.inner, (Rgba{70.0f, 50.0f, 28.0f, 1.0f}));
    EXPECT_EQ(hot.outer, (Rgba{35.0f, 20.0f, 8.0f, 1.0f}));

    EXPECT_EQ(sd::speed_marker(4.5f, 9, 40), std::optional<std::size_t>{19});
    EXPECT_EQ(sd::speed_marker(20.0f, 9, 40), std::optional<std::size_t>{39});
    EXPECT_EQ(sd::speed_marker(0.0f, 9, 40), std::nullopt);
    EXPECT_EQ(sd::speed_marker(3.0f, 0, 40), std::nullopt);
}

struct HudWorld : ControlWorld {
    template <class Marker>
    std::vector<Rgba> colors() {
        auto q = world().query<const engine::Mesh2d>(engine::With<Marker>{});
        auto single = q.single();
        EXPECT_TRUE(single.has_value());
        if (!single) return {};
        return world().resource<engine::Assets<engine::Mesh>>().get(std::get<0>(*single).mesh)->colors;
    }
    template <class Marker>
    std::size_t lit(const Rgba& color, std::size_t per_segment) {
        const auto c = colors<Marker>();
        std::size_t n = 0;
        for (std::size_t i = 0; i < c.size(); i += per_segment) n += c[i] == color ? 1 : 0;
        return n;
    }
};

TEST(Gauges, EveryFrameTheGaugesShowTheOwnShip) {
    HudWorld g;
    ASSERT_TRUE(g.app);
    auto& w = g.world();
    EXPECT_EQ(w.query<engine::Entity>(engine::With<sd::HudShipStatus>{}).count(), 1u);
    const auto group = w.query<const engine::Transform>(engine::With<sd::HudShipStatus>{}).single();
    ASSERT_TRUE(group);
    EXPECT_FLOAT_EQ(std::get<0>(*group).scale.x, 0.03f * 720.0f);
    namespace c = client::components;
    w.insert(g.own_ship, c::ShieldPercent{30}, c::EnergyPercent{56}, c::PhaserHeatPercent{28},
             c::TorpedoHeatPercent{60}, c::HullPercent{73}, c::EngineHeatPercent{100}, c::VelocityPercent{25});
    w.resource_mut<client::ecs::game::control::RequestedSpeed>().get() = {g.own_ship, 4.5f, 0.0f};
    g.frames(1);
    EXPECT_EQ(g.lit<sd::ShieldRing>(sd::SHIELD_COLOR, 6), 16u);
    EXPECT_EQ(g.lit<sd::EnergyArc>(sd::ENERGY_COLOR, 6), 14u);
    EXPECT_EQ(g.lit<sd::PhaserHeatArc>(sd::HEAT_COLOR, 6), 7u);
    EXPECT_EQ(g.lit<sd::TorpedoHeatArc>(sd::HEAT_COLOR, 6), 16u);
    const auto bar = g.colors<sd::SpeedBar>();
    ASSERT_EQ(bar.size(), 160u);
    for (std::size_t i = 0; i < 40; ++i) {
        const Rgba want = i == 19 ? sd::HEAT_COLOR : (i < 10 ? sd::SPEED_COLOR : sd::EMPTY_COLOR);
        EXPECT_EQ(bar[i * 4], want) << i;
        EXPECT_EQ(bar[i * 4 + 3], want) << i;
    }
    const auto hull = g.colors<sd::HullRing>();
    EXPECT_EQ(hull[0], sd::HULL_FULL_COLOR);
    EXPECT_EQ(hull[7 * 34], sd::hull_segment_color(73, 10, 7));
    EXPECT_EQ(hull[9 * 34 + 33][3], 0.0f);
    const auto heat = g.colors<sd::HeatRing>();
    EXPECT_EQ(heat[0], sd::reactor_colors(100).disc);
    EXPECT_EQ(heat[362], sd::reactor_colors(100).inner);
    EXPECT_EQ(heat[363], sd::reactor_colors(100).outer);

    // A resize moves the group; a minimised window does not.
    engine::inject_resize(w, 1920, 1080);
    g.frames(1);
    auto t = std::get<0>(*w.query<const engine::Transform>(engine::With<sd::HudShipStatus>{}).single());
    EXPECT_FLOAT_EQ(t.scale.x, 32.4f);
    EXPECT_FLOAT_EQ(t.translation.y, -429.3f);
    engine::inject_resize(w, 0, 0);
    g.frames(1);
    t = std::get<0>(*w.query<const engine::Transform>(engine::With<sd::HudShipStatus>{}).single());
    EXPECT_FLOAT_EQ(t.scale.x, 32.4f);

    // Without a unique own ship the gauges keep their colours.
    w.remove<c::OwnShipEntity>(g.own_ship);
    w.insert(g.own_ship, c::ShieldPercent{100});
    g.frames(1);
    EXPECT_EQ(g.lit<sd::ShieldRing>(sd::SHIELD_COLOR, 6), 16u);
}

// 32 users over the six factions, with ships; the expected rows in list order.
struct TeamWorld : HudWorld {
    struct Row {
        std::string id, ship, rank, name, kills, armies, kl;
        Faction faction;
    };
    std::vector<Row> expected;

    void populate() {
        const Faction factions[] = {Faction::Team2, Faction::Team1,   Faction::Unknown,
                                    Faction::Team4, Faction::Neutral, Faction::Team3};
        const char* letters[] = {"G", "H", "?", "W", "N", "T"};
        const ShipType types[] = {ShipType::Scout,   ShipType::Destroyer,  ShipType::Assault,
                                  ShipType::Cruiser, ShipType::Battleship, ShipType::Starbase};
        const char* codes[] = {"SC", "DS", "AS", "CS", "BS", "SB"};
        std::vector<std::pair<std::pair<int, std::uint32_t>, Row>> sorted;
        for (std::uint32_t i = 0; i < 31; ++i) {
            const std::uint32_t id = 100 - i * 3;
            const std::size_t f = i % 6;
            const Entity u = user(id, factions[f], "pilot" + std::to_string(i));
            world().insert(u, model::combat::TotalKillCount{1001 + i}, model::combat::TotalLossCount{i});
            Row row{letters[f] + std::to_string(id),
                    "-",
                    model::rank::Rank::from_totals(1001 + i, i).title(),
                    "pilot" + std::to_string(i),
                    "0.00",
                    "0",
                    std::to_string(1001 + i) + "/" + std::to_string(i),
                    factions[f]};
            if (i % 4 != 3) {  // every fourth user has no ship
                world().spawn(model::Link{u}, types[i % 6], model::combat::KillCount{1.5f * static_cast<float>(i)},
                              model::Armies{static_cast<std::uint8_t>(i)}, model::NetworkEntityId{1000 + i});
                row.ship = codes[i % 6];
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.2f", 1.5 * i);
                row.kills = buf;
                row.armies = std::to_string(i);
            }
            sorted.push_back({{static_cast<int>(factions[f]), id}, row});
        }
        // The own user (Team1, id 7) with a destroyed ship linked first and a live one second.
        world().insert(own_user, model::combat::TotalKillCount{1001}, model::combat::TotalLossCount{0});
        world().spawn(model::Link{own_user}, ShipType::Battleship, model::combat::KillCount{9.0f}, model::Armies{9},
                      client::components::Destroyed{});
        world().insert(own_ship, model::combat::KillCount{1.5f}, model::Armies{3});
        sorted.push_back({{0, 7}, Row{"H7", "SC", "Lt.", "ann", "1.50", "3", "1001/0", Faction::Team1}});
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [k, r] : sorted) expected.push_back(r);
    }
    std::string text(std::size_t row, std::size_t column) {
        const auto& map = world().resource<client::ecs::game::hud::TeamListGridMap>();
        return world().get<engine::ui::Text>(map.cells.at({row, column}))->text;
    }
    engine::Color color(std::size_t row, std::size_t column) {
        const auto& map = world().resource<client::ecs::game::hud::TeamListGridMap>();
        return world().get<engine::ui::TextColor>(map.cells.at({row, column}))->color;
    }
    engine::ui::Display display(std::size_t row, std::size_t column) {
        const auto& map = world().resource<client::ecs::game::hud::TeamListGridMap>();
        return world().get<engine::ui::Node>(map.cells.at({row, column}))->display;
    }
    Entity rows_area() { return world().query<Entity>(engine::With<tl::TeamListScroll>{}).entities().front(); }
};

TEST(TeamList, RowsForThirtyTwoPlayersWithTextsAndColours) {
    TeamWorld g;
    ASSERT_TRUE(g.app);
    g.populate();
    g.frames(2);
    const auto& theme = g.world().resource<client::assets::theme::Theme>();
    ASSERT_EQ(g.expected.size(), 32u);
    for (std::size_t r = 0; r < 32; ++r) {
        const auto& e = g.expected[r];
        const std::string want[] = {e.id, e.ship, e.rank, e.name, e.kills, e.armies, e.kl};
        for (std::size_t c = 0; c < 7; ++c) {
            EXPECT_EQ(g.text(r, c), want[c]) << "row " << r << " column " << c;
            EXPECT_EQ(g.color(r, c), client::ecs::game::view::faction_color(theme, e.faction)) << r;
            EXPECT_EQ(g.display(r, c), engine::ui::Display::Flex) << r;
        }
    }
    for (std::size_t r = 32; r < 50; ++r) {
        EXPECT_EQ(g.text(r, 0), "");
        EXPECT_EQ(g.display(r, 3), engine::ui::Display::None);
        EXPECT_EQ(g.color(r, 6), theme.neutral_color.to_color());
    }
    // Headers.
    std::vector<std::string> headers;
    const Entity header = g.world().find_by_name("Team list header").value();
    for (Entity c : g.world().children_of(header)) headers.push_back(g.world().get<engine::ui::Text>(c)->text);
    EXPECT_EQ(headers, (std::vector<std::string>{"Id", "Ship", "Rank", "Name", "Kills", "Armies", "K/L"}));

    // A user leaving shifts the rows below and hides the last one.
    const auto users = g.world().query<Entity, const model::user::Username>().entities();
    g.world().despawn(users.back());
    g.frames(1);
    EXPECT_EQ(g.display(31, 0), engine::ui::Display::None);
    EXPECT_EQ(g.text(31, 0), "");
}

// The frame of a team-list label and the width its text is laid out at within it, in physical pixels.
struct CellBox {
    float left = 0, right = 0, text = 0;
};
CellBox cell_box(engine::World& w, Entity e) {
    const auto& node = *w.get<engine::ui::ComputedNode>(e);
    const auto& font = *w.get<engine::ui::TextFont>(e);
    const auto* loaded = w.resource<engine::Assets<engine::Font>>().get(font.font);
    EXPECT_NE(loaded, nullptr);
    const std::string& text = w.get<engine::ui::Text>(e)->text;
    const auto* block = w.get<engine::ui::TextBlock>(e);
    const engine::TextStyle style{.size = font.font_size * node.scale,
                                  .wrap_width = node.size.x + 1.0f,
                                  .line_break = block ? block->line_break : engine::LineBreak::WordBoundary};
    const float width = loaded ? engine::measure_text(*loaded, text, style).x : 0.0f;
    return {node.position.x, node.position.x + node.size.x, width};
}

// Every label of a row lies inside the panel, holds its text, and leaves its neighbour free.
void expect_row_apart(engine::World& w, const std::vector<Entity>& cells, const std::string& what) {
    const auto& panel = *w.get<engine::ui::ComputedNode>(w.find_by_name("Team list").value());
    float last_right = panel.position.x;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const CellBox b = cell_box(w, cells[c]);
        const std::string at =
            what + " column " + std::to_string(c) + " \"" + w.get<engine::ui::Text>(cells[c])->text + "\"";
        EXPECT_GE(b.left, last_right - 0.01f) << at;
        EXPECT_LE(b.text, b.right - b.left + 1.0f) << at;
        last_right = b.right;
    }
    EXPECT_LE(last_right, panel.position.x + panel.size.x + 0.01f) << what;
}

TEST(TeamList, ColumnsStayApartAtTheSmallestWindow) {
    TeamWorld g;
    ASSERT_TRUE(g.app);
    const auto window = g.world().query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    ASSERT_TRUE(window);
    ASSERT_EQ(std::get<0>(*window).physical_width(), 1280u);
    // A short name as on the arena's rivals, and names of the longest length sign-up allows.
    const std::vector<std::string> names = {"rival-1", "abcdefghijklmnopqrst", "pilot_20_characters_",
                                            "ABCDEFGHIJKLMNOPQRST"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Entity u = g.user(static_cast<std::uint32_t>(200 + i), Faction::Team2, names[i]);
        g.world().insert(u, model::combat::TotalKillCount{123456}, model::combat::TotalLossCount{7890});
        g.world().spawn(model::Link{u}, ShipType::Battleship, model::combat::KillCount{110.0f}, model::Armies{12});
    }
    g.frames(3);
    auto& w = g.world();
    const auto& map = w.resource<client::ecs::game::hud::TeamListGridMap>();
    std::vector<Entity> header;
    for (Entity c : w.children_of(w.find_by_name("Team list header").value())) header.push_back(c);
    expect_row_apart(w, header, "header");
    for (std::size_t r = 0; r <= names.size(); ++r) {
        std::vector<Entity> row;
        for (std::size_t c = 0; c < 7; ++c) row.push_back(map.cells.at({r, c}));
        expect_row_apart(w, row, "row " + std::to_string(r));
    }
}

TEST(TeamList, UnchangedRowsAreNotRewritten) {
    TeamWorld g;
    g.populate();
    g.frames(2);
    const auto& map = g.world().resource<client::ecs::game::hud::TeamListGridMap>();
    const Entity cell = map.cells.at({5, 3});
    const auto before = g.world().component_ticks<engine::ui::Text>(cell)->changed;
    g.frames(3);
    EXPECT_EQ(g.world().component_ticks<engine::ui::Text>(cell)->changed, before);
}

TEST(TeamList, WheelScrollsTheHoveredListAndTheSwitchHidesIt) {
    TeamWorld g;
    g.populate();
    g.frames(3);
    const Entity rows = g.rows_area();
    g.cursor(g.center(rows));
    const auto offset = [&] { return g.world().get<engine::ui::ScrollPosition>(rows)->y; };
    const auto speed_before = g.world().resource<client::ecs::game::control::RequestedSpeed>();
    g.wheel(engine::MouseScrollUnit::Line, 1.0f);
    EXPECT_EQ(offset(), 17.0f);
    g.wheel(engine::MouseScrollUnit::Line, -1.0f);
    EXPECT_EQ(offset(), 0.0f);
    g.wheel(engine::MouseScrollUnit::Line, -1.0f);
    EXPECT_EQ(offset(), 0.0f);
    g.wheel(engine::MouseScrollUnit::Pixel, 5.0f);
    EXPECT_EQ(offset(), 5.0f);
    // Far past the end: the layout clamps to the content below the visible height.
    g.wheel(engine::MouseScrollUnit::Line, 400.0f);
    g.frames(2);
    const auto* node = g.world().get<engine::ui::ComputedNode>(rows);
    const float max_offset = (node->content_size.y - node->size.y) / node->scale;
    EXPECT_GT(max_offset, 0.0f);
    EXPECT_NEAR(offset(), max_offset, 0.5f);
    // The wheel over the list never changed the speed.
    EXPECT_EQ(g.world().resource<client::ecs::game::control::RequestedSpeed>(), speed_before);
    EXPECT_TRUE(g.take().empty());

    g.keys({}, KeyCode::Tab);
    g.frames(1);
    for (auto [v] : g.world().query<const engine::Visibility>(engine::With<tl::HudTeamList>{}))
        EXPECT_EQ(v, engine::Visibility::Hidden);
    g.keys({}, KeyCode::Tab);
    g.frames(1);
    for (auto [v] : g.world().query<const engine::Visibility>(engine::With<tl::HudTeamList>{}))
        EXPECT_EQ(v, engine::Visibility::Visible);
    EXPECT_EQ(g.text(0, 0), g.expected[0].id);
}

TEST(Hud, LeavingGameRemovesItAndAMissingOwnUserBuildsNone) {
    HudWorld g;
    auto& w = g.world();
    EXPECT_GE(w.query<Entity>(engine::With<client::ecs::game::hud::HudElement>{}).count(), 2u);
    g.enter(GameState::ShipSelection);
    EXPECT_EQ(w.query<Entity>(engine::With<client::ecs::game::hud::HudElement>{}).count(), 0u);
    EXPECT_EQ(w.query<Entity>(engine::With<tl::HudTeamList>{}).count(), 0u);
    w.remove<client::components::OwnUserEntity>(g.own_user);
    g.enter(GameState::Game);
    EXPECT_EQ(w.query<Entity>(engine::With<client::ecs::game::hud::HudElement>{}).count(), 0u);
}

}  // namespace
