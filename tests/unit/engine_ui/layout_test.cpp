// Layout cases: trees of node styles with the hand-computed rectangle of every interesting node.
// Text is measured by a fixed-pitch fake: 10 px per character, 20 px per line, wrapping at spaces.

#include "engine/ui/layout.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace engine::ui;

// Starts from a default Node and lets the callback change it, so a case spells out just the fields
// that matter to it. The callback runs before this returns, which is why callers can capture
// locals by reference.
Node style(const std::function<void(Node&)>& f) {
    Node n;
    f(n);
    return n;
}

// The kit's full-size layout: 100% x 100%, children centred on both axes.
Node ui_layout(FlexDirection d) {
    // Percentages resolve against the parent, or against the viewport for a root, so as a root
    // this fills the window.
    return style([&](Node& n) {
        n.width = percent(100);
        n.height = percent(100);
        n.flex_direction = d;
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}

Node text_node() {
    return Node{};
}

// Greedy word wrapping at 10 px per character; returns the widest line and the line count.
Size2 fake_measure(const std::string& text, float max_width) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Text without words still occupies one line, 0 wide and 20 high.
    if (words.empty()) return {0.0f, 20.0f};
    float widest = 0.0f, line = 0.0f;
    int lines = 1;
    // Wrapping "bb cc dd ee" at 50 gives "bb cc" and "dd ee", so 50 x 40. At 20 each word gets its
    // own line, so 20 x 80, which is the size "shrink_stops_at_min_content" expects for its second
    // item.
    for (const std::string& w : words) {
        const float ww = 10.0f * static_cast<float>(w.size());
        // A zero width means that no word has been placed yet, since every word is at least 10
        // wide. The first word is accepted whatever the limit, so "aaaaaaaa" measures 80 even when
        // less is offered.
        if (line == 0.0f) {
            line = ww;
        } else if (line + 10.0f + ww <= max_width) {
            // The extra 10 is the space between two words; it counts only when both words share
            // the line.
            line += 10.0f + ww;
        } else {
            widest = std::max(widest, line);
            line = ww;
            ++lines;
        }
    }
    // The loop records a line's width when the next one starts, so the last line has to be counted
    // here.
    widest = std::max(widest, line);
    return {widest, 20.0f * static_cast<float>(lines)};
}

// One node of a case's tree. Nodes are added in list order, so siblings are laid out in the order
// they are listed.
struct Spec {
    std::string label;
    // A parent must be listed before its children, because build() looks the label up among the
    // nodes already added and map::at throws if it is not there.
    std::string parent;  // empty: a root
    Node node;
    // A value here, even an empty string, turns the node into a measured leaf.
    std::optional<std::string> text{};
    // The requested offset in logical px. Layout multiplies it by the scale and clamps it to the
    // scrollable range.
    float scroll_y = 0.0f;
};

// Positions are in physical px from the window's top left corner, not relative to the parent. At
// scale 1.5 an inset of 10 is therefore expected as 15.
struct Expect {
    std::string label;
    float x, y, w, h;  // global border box
};

struct Case {
    std::string name;
    // The viewport is in physical px, so vw and vh lengths come out the same at any scale, while
    // px lengths are multiplied by it.
    float vw, vh, scale;
    std::vector<Spec> nodes;
    std::vector<Expect> expect;
    std::vector<std::pair<std::string, float>> scroll{};  // expected applied scroll_y (physical)
};
// Test listings name a case rather than dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Keeps the tree together with the two lookups the test needs: label to id for finding a box, and
// id to string for measuring text.
struct Built {
    LayoutTree tree;
    std::map<std::string, LayoutTree::Id> ids;
    std::map<LayoutTree::Id, std::string> texts;
};

// Turns a case into a tree. Labels must be unique within a case, because a repeated one would
// replace the earlier id and redirect later children and expectations.
Built build(const Case& c) {
    Built b;
    for (const Spec& s : c.nodes) {
        const LayoutTree::Id parent = s.parent.empty() ? LayoutTree::npos : b.ids.at(s.parent);
        const LayoutTree::Id id = b.tree.add(s.node, parent);
        b.ids[s.label] = id;
        if (s.text) {
            // Marks the node as one whose size comes from the measure callback. The string is
            // stored under the same id, because run() fetches it with map::at, which throws for a
            // measured node without text.
            b.tree.set_measured(id, true);
            b.texts[id] = *s.text;
        }
        b.tree.set_scroll(id, 0.0f, s.scroll_y);
    }
    return b;
}

std::vector<LayoutBox> run(Built& b, const Case& c) {
    std::vector<LayoutBox> out;
    compute_layout(
        b.tree, LayoutContext{c.vw, c.vh, c.scale},
        [&](LayoutTree::Id id, float max_w) { return fake_measure(b.texts.at(id), max_w); }, out);
    return out;
}

// ---- cases ---------------------------------------------------------------------------------------

Node text_button() {
    // In a 1280 x 720 window the button is 320 wide and at least 36 high. In "ui_scale_button" the
    // margins become 7.5, so the outer height is 51 and the button starts at (720 - 51) / 2 + 7.5
    // = 342. Its label stays 20 x 20 there, because the fake measure does not know the scale.
    return style([](Node& n) {
        n.width = vw(25);
        n.min_height = vh(5);
        n.margin = UiRect::all(px(5));
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}

Node back_button() {
    return style([](Node& n) {
        // Being absolute takes the button out of the flow, so it does not shift the centred
        // content of its parent.
        n.position_type = PositionType::Absolute;
        n.left = px(10);
        n.top = px(10);
        n.width = vw(10);
        n.min_height = vh(5);
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}

Node dialog() {
    return style([](Node& n) {
        n.position_type = PositionType::Absolute;
        // The sides are given as left, right, top, bottom. Percent margins refer to the width on
        // both axes, so the top margin is 5% of 1280 = 64, not 5% of 720 = 36.
        n.margin = UiRect{percent(75), px(0), percent(5), px(0)};
        n.width = percent(20);
        n.height = percent(5);
        // The borders leave 254 px inside, so the 50 px label starts at 960 + 1 + (254 - 50) / 2 =
        // 1063.
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}

Node column_panel() {
    return style([](Node& n) {
        n.flex_direction = FlexDirection::Column;
        n.padding = UiRect::all(px(10));
        // With no flex basis set, growth is added to the content width, so two panels with equal
        // factors still end up unequal. In the lobby case the bases are 80 + 20 = 100 and 110 + 20
        // = 130. The free space of 896 - 20 - 230 = 646 gives each 323, hence 423 and 453.
        n.flex_grow = 1.0f;
    });
}

// Header and rows share these tracks so that their columns line up. The fixed tracks add up to 404
// and six gaps of 10 add 60, so in a 672 px panel the flexible track gets 208.
std::vector<GridTrack> team_tracks() {
    return {GridTrack::fixed(52), GridTrack::fixed(44), GridTrack::fixed(100), GridTrack::flex(1),
            GridTrack::fixed(56), GridTrack::fixed(62), GridTrack::fixed(90)};
}

Case slider_case(float v, float fill_w) {
    const float thumb_x = fill_w;
    return Case{
        "slider_at_" + std::to_string(static_cast<int>(v * 100)),
        1280,
        720,
        1.0f,
        {
            {"root", "", style([](Node& n) {
                 n.width = vw(20);
                 n.height = px(24);
                 n.align_items = AlignItems::Center;
             })},
            {"track", "root", style([](Node& n) {
                 n.position_type = PositionType::Absolute;
                 n.left = px(0);
                 n.right = px(0);
                 n.top = px(8);
                 n.height = px(8);
             })},
            {"fill", "root", style([&](Node& n) {
                 n.height = px(8);
                 n.min_width = px(0);
                 n.flex_basis = px(0);
                 n.flex_grow = v;
             })},
            {"thumb", "root", style([](Node& n) {
                 n.width = px(24);
                 n.height = px(24);
                 n.flex_grow = 0;
                 n.flex_shrink = 0;
             })},
            {"rest", "root", style([&](Node& n) {
                 n.height = px(8);
                 n.min_width = px(0);
                 n.flex_basis = px(0);
                 n.flex_grow = 1.0f - v;
             })},
        },
        {{"root", 0, 0, 256, 24},
         {"track", 0, 8, 256, 8},
         {"fill", 0, 8, fill_w, 8},
         {"thumb", thumb_x, 0, 24, 24},
         {"rest", thumb_x + 24, 8, 232 - fill_w, 8}},
    };
}

Case justify_case(JustifyContent jc, std::vector<float> xs) {
    Case c{"justify_" + std::to_string(static_cast<int>(jc)),
           1000,
           1000,
           1.0f,
           {{"row", "", style([&](Node& n) {
                 n.width = px(100);
                 n.height = px(10);
                 n.justify_content = jc;
             })}},
           {}};
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const std::string l = "i" + std::to_string(i);
        c.nodes.push_back({l, "row", style([](Node& n) {
                               n.width = px(10);
                               n.height = px(10);
                           })});
        c.expect.push_back({l, xs[i], 0, 10, 10});
    }
    return c;
}

std::vector<Case> cases() {
    std::vector<Case> all;

    // Notification dialog: absolute, margins in % of the window width, label centred.
    all.push_back({"notification_dialog",
                   1280,
                   720,
                   1.0f,
                   {{"dialog", "", dialog()}, {"label", "dialog", text_node(), "Hello"}},
                   {{"dialog", 960, 64, 256, 36}, {"label", 1063, 72, 50, 20}}});

    // In-lobby frame: centred column, absolute back button, a row of two growing columns with gap.
    all.push_back({"in_lobby_frame",
                   1280,
                   720,
                   1.0f,
                   {
                       {"root", "", ui_layout(FlexDirection::Column)},
                       {"leave", "root", back_button()},
                       {"leave_label", "leave", text_node(), "Leave"},
                       {"content", "root", style([](Node& n) { n.flex_direction = FlexDirection::Column; })},
                       {"name", "content", text_node(), "Lobby"},
                       {"columns", "content", style([](Node& n) {
                            n.width = vw(70);
                            n.height = vh(50);
                            n.margin = UiRect::all(px(10));
                            n.column_gap = px(20);
                        })},
                       {"settings", "columns", column_panel()},
                       {"settings_label", "settings", text_node(), "Settings"},
                       {"players", "columns", column_panel()},
                       {"players_label", "players", text_node(), "Players (0)"},
                   },
                   {
                       {"root", 0, 0, 1280, 720},
                       {"leave", 10, 10, 128, 36},
                       {"leave_label", 49, 18, 50, 20},
                       {"content", 182, 160, 916, 400},
                       {"name", 182, 160, 916, 20},
                       {"columns", 192, 190, 896, 360},
                       {"settings", 192, 190, 423, 360},
                       {"settings_label", 202, 200, 403, 20},
                       {"players", 635, 190, 453, 360},
                       {"players_label", 645, 200, 433, 20},
                   }});

    // Team-list grid: fixed tracks plus minmax(0, 1fr), column gap, auto rows, clamped scroll.
    {
        Case c{"team_list_grid", 1920, 1080, 1.0f, {}, {}};
        c.nodes.push_back({"hud", "", ui_layout(FlexDirection::Column)});
        c.nodes.push_back({"panel", "hud", style([](Node& n) {
                               n.position_type = PositionType::Absolute;
                               n.left = px(0);
                               n.bottom = px(10);
                               n.width = percent(35);
                               n.height = px(292);
                               n.flex_direction = FlexDirection::Column;
                           })});
        c.nodes.push_back({"header", "panel", style([](Node& n) {
                               n.display = Display::Grid;
                               n.width = percent(100);
                               n.grid_template_columns = team_tracks();
                               n.column_gap = px(10);
                           })});
        const char* heads[] = {"Id", "Ship", "Rank", "Name", "Kills", "Armies", "K/L"};
        for (int i = 0; i < 7; ++i)
            c.nodes.push_back({std::string("h") + heads[i], "header", text_node(), std::string(heads[i])});
        Spec rows{"rows", "panel", style([](Node& n) {
                      n.display = Display::Grid;
                      n.width = percent(100);
                      n.grid_template_columns = team_tracks();
                      n.column_gap = px(10);
                      n.flex_grow = 1;
                      n.flex_basis = px(0);
                      n.min_height = px(0);
                      n.overflow = Overflow::scroll_y();
                  })};
        rows.scroll_y = 500;  // beyond the content: clamped
        c.nodes.push_back(rows);
        for (int r = 0; r < 20; ++r)
            for (int col = 0; col < 7; ++col)
                c.nodes.push_back(
                    {"c" + std::to_string(r) + "_" + std::to_string(col), "rows", text_node(), std::string("x")});
        c.expect = {
            {"panel", 0, 778, 672, 292},
            {"header", 0, 778, 672, 20},
            {"hId", 0, 778, 52, 20},
            {"hShip", 62, 778, 44, 20},
            {"hRank", 116, 778, 100, 20},
            {"hName", 226, 778, 208, 20},
            {"hKills", 444, 778, 56, 20},
            {"hArmies", 510, 778, 62, 20},
            {"hK/L", 582, 778, 90, 20},
            {"rows", 0, 798, 672, 272},
            // 20 rows of 20 px in 272 px: the offset is clamped to 128.
            {"c0_0", 0, 670, 52, 20},
            {"c19_3", 226, 1050, 208, 20},
        };
        c.scroll = {{"rows", 128}};
        all.push_back(c);
    }

    // UI scale 1.5: px sizes scale, vw/vh do not.
    all.push_back({"ui_scale_button",
                   1280,
                   720,
                   1.5f,
                   {{"root", "", ui_layout(FlexDirection::Column)},
                    {"button", "root", text_button()},
                    {"label", "button", text_node(), "OK"},
                    {"back", "root", back_button()}},
                   {{"button", 480, 342, 320, 36}, {"label", 630, 350, 20, 20}, {"back", 15, 15, 128, 36}}});

    // Team screen: a row of columns, each a label, a square image button (width 20 vw, aspect
    // ratio, max width) and a label.
    {
        Case c{"team_screen_image_buttons", 1280, 720, 1.0f, {}, {}};
        c.nodes.push_back({"root", "", ui_layout(FlexDirection::Column)});
        c.nodes.push_back({"title", "root", text_node(), "Select your faction"});
        c.nodes.push_back({"row", "root", style([](Node& n) {
                               n.justify_content = JustifyContent::Center;
                               n.align_items = AlignItems::Center;
                           })});
        const char* teams[] = {"Humans", "Gliesenians", "Trappists", "Waspians"};
        for (int i = 0; i < 4; ++i) {
            const std::string v = "v" + std::to_string(i);
            c.nodes.push_back({v, "row", style([](Node& n) {
                                   n.flex_direction = FlexDirection::Column;
                                   n.justify_content = JustifyContent::Center;
                                   n.align_items = AlignItems::Center;
                               })});
            c.nodes.push_back({v + "name", v, text_node(), std::string(teams[i])});
            c.nodes.push_back({v + "image", v, style([](Node& n) {
                                   n.width = vw(20);
                                   n.aspect_ratio = 1.0f;
                                   n.max_width = px(512);
                                   n.border = UiRect::all(px(1));
                               })});
            c.nodes.push_back({v + "count", v, text_node(), std::string("0 players")});
        }
        c.expect = {{"title", 545, 202, 190, 20}, {"row", 128, 222, 1024, 296},    {"v0", 128, 222, 256, 296},
                    {"v0name", 226, 222, 60, 20}, {"v0image", 128, 242, 256, 256}, {"v3image", 896, 242, 256, 256},
                    {"v3count", 979, 498, 90, 20}};
        all.push_back(c);
    }

    // Message box: absolute at the bottom right, a column packed at its end.
    all.push_back({"message_box_column_end",
                   1280,
                   720,
                   1.0f,
                   {{"box", "", style([](Node& n) {
                         n.position_type = PositionType::Absolute;
                         n.right = px(0);
                         n.bottom = px(10);
                         n.width = percent(35);
                         n.height = px(292);
                         n.flex_direction = FlexDirection::Column;
                         n.justify_content = JustifyContent::FlexEnd;
                     })},
                    {"m0", "box", text_node(), "a"},
                    {"m1", "box", text_node(), "b"},
                    {"m2", "box", text_node(), "c"}},
                   {{"box", 832, 418, 448, 292}, {"m0", 832, 650, 448, 20}, {"m2", 832, 690, 448, 20}}});

    // FPS indicator: an absolute row sized by its texts, aligned to the right edge.
    all.push_back({"indicator_shrink_to_fit",
                   1280,
                   720,
                   1.0f,
                   {{"fps", "", style([](Node& n) {
                         n.position_type = PositionType::Absolute;
                         n.right = px(10);
                         n.top = px(10);
                         n.align_items = AlignItems::FlexStart;
                     })},
                    {"title", "fps", text_node(), "FPS:"},
                    {"value", "fps", text_node(), "-"}},
                   {{"fps", 1220, 10, 50, 20}, {"title", 1220, 10, 40, 20}, {"value", 1260, 10, 10, 20}}});

    for (float v : {0.0f, 0.25f, 1.0f}) all.push_back(slider_case(v, 232.0f * v));

    // Shrinking: equal bases shrink equally and the texts wrap.
    all.push_back({"shrink_wraps_text",
                   1000,
                   1000,
                   1.0f,
                   {{"row", "", style([](Node& n) { n.width = px(100); })},
                    {"a", "row", text_node(), "aaaa bbbb"},
                    {"b", "row", text_node(), "cccc dddd"}},
                   {{"row", 0, 0, 100, 40}, {"a", 0, 0, 50, 40}, {"b", 50, 0, 50, 40}}});

    // Shrinking stops at an item's content-based minimum; the other takes the rest.
    all.push_back({"shrink_stops_at_min_content",
                   1000,
                   1000,
                   1.0f,
                   {{"row", "", style([](Node& n) {
                         n.width = px(100);
                         n.align_items = AlignItems::FlexStart;
                     })},
                    {"a", "row", text_node(), "aaaaaaaa"},
                    {"b", "row", text_node(), "bb cc dd ee"}},
                   {{"a", 0, 0, 80, 20}, {"b", 80, 0, 20, 80}}});

    // Wrapping with row and column gaps.
    {
        Case c{"wrap_with_gaps",
               1000,
               1000,
               1.0f,
               {{"row", "", style([](Node& n) {
                     n.width = px(100);
                     n.flex_wrap = FlexWrap::Wrap;
                     n.column_gap = px(10);
                     n.row_gap = px(5);
                 })}},
               {{"row", 0, 0, 100, 40}}};
        const float xs[] = {0, 50, 0, 50, 0}, ys[] = {0, 0, 15, 15, 30};
        for (int i = 0; i < 5; ++i) {
            const std::string l = "i" + std::to_string(i);
            c.nodes.push_back({l, "row", style([](Node& n) {
                                   n.width = px(40);
                                   n.height = px(10);
                               })});
            c.expect.push_back({l, xs[i], ys[i], 40, 10});
        }
        all.push_back(c);
    }

    all.push_back(justify_case(JustifyContent::Default, {0, 10, 20}));
    all.push_back(justify_case(JustifyContent::Center, {35, 45, 55}));
    all.push_back(justify_case(JustifyContent::FlexEnd, {70, 80, 90}));
    all.push_back(justify_case(JustifyContent::SpaceBetween, {0, 45, 90}));
    all.push_back(justify_case(JustifyContent::SpaceAround, {35.0f / 3, 50 - 5, 100 - 35.0f / 3 - 10}));
    all.push_back(justify_case(JustifyContent::SpaceEvenly, {17.5f, 45, 72.5f}));

    // Sizes: %, min/max clamps (min wins), aspect ratio with a max width, percent of an auto height.
    all.push_back({"sizes_and_clamps",
                   1280,
                   720,
                   1.0f,
                   {{"col", "", style([](Node& n) {
                         n.width = px(400);
                         n.flex_direction = FlexDirection::Column;
                         n.align_items = AlignItems::FlexStart;
                     })},
                    {"capped", "col", style([](Node& n) {
                         n.width = percent(50);
                         n.max_width = px(100);
                         n.height = px(10);
                     })},
                    {"floored", "col", style([](Node& n) {
                         n.width = percent(10);
                         n.min_width = px(300);
                         n.height = px(10);
                     })},
                    {"image", "col", style([](Node& n) {
                         n.width = vw(20);
                         n.aspect_ratio = 2.0f;
                     })},
                    {"image_max", "col", style([](Node& n) {
                         n.width = vw(20);
                         n.aspect_ratio = 2.0f;
                         n.max_width = px(100);
                     })},
                    {"pct_h", "col", style([](Node& n) {
                         n.width = px(10);
                         n.height = percent(50);
                     })}},
                   {{"capped", 0, 0, 100, 10},
                    {"floored", 0, 10, 300, 10},
                    {"image", 0, 20, 256, 128},
                    {"image_max", 0, 148, 100, 50},
                    {"pct_h", 0, 198, 10, 0},
                    {"col", 0, 0, 400, 198}}});

    // Display none takes no space; padding and border offset the content; auto margin pushes to the end.
    all.push_back({"none_padding_auto_margin",
                   1000,
                   1000,
                   1.0f,
                   {{"row", "", style([](Node& n) {
                         n.width = px(200);
                         n.height = px(50);
                         n.padding = UiRect::all(px(10));
                         n.border = UiRect::all(px(2));
                         n.align_items = AlignItems::FlexStart;
                     })},
                    {"a", "row", style([](Node& n) {
                         n.width = px(20);
                         n.height = px(20);
                     })},
                    {"gone", "row", style([](Node& n) {
                         n.width = px(50);
                         n.height = px(20);
                         n.display = Display::None;
                     })},
                    {"b", "row", style([](Node& n) {
                         n.width = px(20);
                         n.height = px(20);
                     })},
                    {"end", "row", style([](Node& n) {
                         n.width = px(20);
                         n.height = px(20);
                         n.margin.left = auto_val();
                     })}},
                   {{"a", 12, 12, 20, 20}, {"b", 32, 12, 20, 20}, {"end", 168, 12, 20, 20}, {"gone", 0, 0, 0, 0}}});

    // align-self overrides the container's stretch; an auto cross margin centres.
    all.push_back({"align_self_and_cross_margins",
                   1000,
                   1000,
                   1.0f,
                   {{"row", "", style([](Node& n) {
                         n.width = px(100);
                         n.height = px(50);
                     })},
                    {"stretched", "row", style([](Node& n) { n.width = px(10); })},
                    {"end", "row", style([](Node& n) {
                         n.width = px(10);
                         n.height = px(10);
                         n.align_self = AlignSelf::FlexEnd;
                     })},
                    {"centre", "row", style([](Node& n) {
                         n.width = px(10);
                         n.height = px(10);
                         n.align_self = AlignSelf::Center;
                     })},
                    {"auto_margin", "row", style([](Node& n) {
                         n.width = px(10);
                         n.height = px(20);
                         n.margin.top = auto_val();
                         n.margin.bottom = auto_val();
                     })}},
                   {{"stretched", 0, 0, 10, 50},
                    {"end", 10, 40, 10, 10},
                    {"centre", 20, 20, 10, 10},
                    {"auto_margin", 30, 15, 10, 20}}});

    // A grid without a width: fr tracks take their items' widths.
    all.push_back(
        {"grid_fit_content",
         1000,
         1000,
         1.0f,
         {{"grid", "", style([](Node& n) {
               n.display = Display::Grid;
               n.grid_template_columns = {GridTrack::fixed(30), GridTrack::flex(1), GridTrack::auto_track()};
               n.column_gap = px(5);
               n.row_gap = px(2);
           })},
          {"a", "grid", text_node(), "a"},
          {"b", "grid", text_node(), "bbbb"},
          {"c", "grid", text_node(), "cc"},
          {"d", "grid", text_node(), "d"}},
         {{"grid", 0, 0, 30 + 5 + 40 + 5 + 20, 42}, {"b", 35, 0, 40, 20}, {"c", 80, 0, 20, 20}, {"d", 0, 22, 30, 20}}});

    // Reverse directions mirror the main axis.
    all.push_back({"row_reverse",
                   1000,
                   1000,
                   1.0f,
                   {{"row", "", style([](Node& n) {
                         n.width = px(100);
                         n.height = px(10);
                         n.flex_direction = FlexDirection::RowReverse;
                     })},
                    {"a", "row", style([](Node& n) {
                         n.width = px(10);
                         n.height = px(10);
                         n.margin.left = px(5);
                     })},
                    {"b", "row", style([](Node& n) {
                         n.width = px(20);
                         n.height = px(10);
                     })}},
                   {{"a", 90, 0, 10, 10}, {"b", 65, 0, 20, 10}}});

    // Nested absolute child: right/bottom insets inside the parent's padding box; a scrolled child moves.
    all.push_back({"absolute_in_padding_box",
                   1000,
                   1000,
                   1.0f,
                   {{"box", "", style([](Node& n) {
                         n.width = px(100);
                         n.height = px(100);
                         n.border = UiRect::all(px(5));
                         n.padding = UiRect::all(px(10));
                     })},
                    {"abs", "box", style([](Node& n) {
                         n.position_type = PositionType::Absolute;
                         n.right = px(0);
                         n.bottom = px(0);
                         n.width = px(10);
                         n.height = percent(50);
                     })},
                    {"stat", "box", style([](Node& n) {
                         n.position_type = PositionType::Absolute;
                         n.width = px(10);
                         n.height = px(10);
                     })}},
                   {{"abs", 85, 50, 10, 45}, {"stat", 15, 15, 10, 10}}});

    return all;
}

class LayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(LayoutCases, RectanglesMatchHandComputedOnes) {
    const Case& c = GetParam();
    Built b = build(c);
    const std::vector<LayoutBox> out = run(b, c);
    // Must hold before the loop below, which indexes the boxes by node id.
    ASSERT_EQ(out.size(), b.tree.size());
    for (const Expect& e : c.expect) {
        // Adds the node's label to failure messages, since the comparisons below would otherwise
        // not tell which box differs.
        SCOPED_TRACE(e.label);
        const LayoutBox& box = out[b.ids.at(e.label)];
        EXPECT_NEAR(box.global_x, e.x, 0.01f);
        EXPECT_NEAR(box.global_y, e.y, 0.01f);
        EXPECT_NEAR(box.width, e.w, 0.01f);
        EXPECT_NEAR(box.height, e.h, 0.01f);
    }
    // Compares the offset after clamping, not the one that was requested.
    for (const auto& [label, sy] : c.scroll) EXPECT_NEAR(out[b.ids.at(label)].scroll_y, sy, 0.01f) << label;
}

// The list is built when the tests are registered, and each test takes its case's name as a
// suffix.
INSTANTIATE_TEST_SUITE_P(Trees, LayoutCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(Layout, ScrollOffsetClampsToZeroAndWithinRange) {
    struct Row {
        float requested, applied;
    };
    for (const Row r : {Row{-30, 0}, Row{0, 0}, Row{15, 15}, Row{40, 40}, Row{41, 40}}) {
        LayoutTree t;
        Node list = style([](Node& n) {
            n.height = px(60);
            n.width = px(50);
            n.flex_direction = FlexDirection::Column;
            n.overflow = Overflow::scroll_y();
        });
        const auto root = t.add(list);
        for (int i = 0; i < 5; ++i)
            t.add(style([](Node& n) {
                      n.height = px(20);
                      n.flex_shrink = 0;
                  }),
                  root);
        t.set_scroll(root, 0, r.requested);
        std::vector<LayoutBox> out;
        compute_layout(t, {100, 100, 1.0f}, nullptr, out);
        EXPECT_FLOAT_EQ(out[root].scroll_y, r.applied) << r.requested;
        EXPECT_FLOAT_EQ(out[root].content.height, 100.0f);
        EXPECT_FLOAT_EQ(out[root + 1].global_y, -r.applied);
    }
}

TEST(Layout, ScrollOffsetIsScaledAndIgnoredWithoutScrollOverflow) {
    LayoutTree t;
    const auto root = t.add(style([](Node& n) {
        n.height = px(20);
        n.flex_direction = FlexDirection::Column;
    }));
    t.add(style([](Node& n) {
              n.height = px(100);
              n.flex_shrink = 0;
          }),
          root);
    t.set_scroll(root, 0, 10);
    std::vector<LayoutBox> out;
    compute_layout(t, {100, 100, 2.0f}, nullptr, out);
    EXPECT_EQ(out[root].scroll_y, 0.0f);

    t.style(root).overflow = Overflow::scroll_y();
    compute_layout(t, {100, 100, 2.0f}, nullptr, out);
    EXPECT_FLOAT_EQ(out[root].scroll_y, 20.0f);  // 10 logical px at scale 2
}

TEST(Layout, HiddenSubtreeHasNoBoxes) {
    LayoutTree t;
    const auto root = t.add(style([](Node& n) {
        n.width = px(10);
        n.height = px(10);
    }));
    const auto gone = t.add(style([](Node& n) { n.display = Display::None; }), root);
    const auto child = t.add(style([](Node& n) {
                                 n.width = px(5);
                                 n.height = px(5);
                             }),
                             gone);
    std::vector<LayoutBox> out;
    compute_layout(t, {100, 100, 1.0f}, nullptr, out);
    EXPECT_TRUE(out[root].displayed);
    EXPECT_FALSE(out[gone].displayed);
    EXPECT_FALSE(out[child].displayed);
    EXPECT_EQ(out[child].width, 0.0f);
}

}  // namespace
