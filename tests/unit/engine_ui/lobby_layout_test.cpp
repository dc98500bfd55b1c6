// Layout cases of the lobby list and the in-lobby screen: the node styles those screens build,
// with the hand-computed rectangle of every interesting node in a 1280 x 720 window at scale 1.
// Text is measured by a fixed-pitch fake: 10 px per character, 20 px per line.

#include <gtest/gtest.h>

#include <engine/ui/layout.hpp>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine::ui;

Node style(const std::function<void(Node&)>& f) {
    Node n;
    f(n);
    return n;
}

struct Spec {
    std::string label;
    std::string parent;  // empty: the root
    Node node;
    std::optional<std::string> text{};
};

struct Expect {
    std::string label;
    float x, y, w, h;  // global border box
};

struct Case {
    std::string name;
    std::vector<Spec> nodes;
    std::vector<Expect> expect;
};
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// ---- the screens' node styles ---------------------------------------------------------------------

Node ui_layout() {
    return style([](Node& n) {
        n.width = percent(100);
        n.height = percent(100);
        n.flex_direction = FlexDirection::Column;
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}
Node corner_button(float left_vw_or_px, bool settings) {
    return style([&](Node& n) {
        n.position_type = PositionType::Absolute;
        n.top = px(10);
        n.min_height = vh(5);
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
        if (settings) {
            n.left = vw(left_vw_or_px);
            n.margin.left = px(20);
            n.width = vh(5.5f);
        } else {
            n.left = px(left_vw_or_px);
            n.width = vw(10);
        }
    });
}
Node text_button() {
    return style([](Node& n) {
        n.width = vw(25);
        n.min_height = vh(5);
        n.margin = UiRect::all(px(5));
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}
Node choice_button() {
    return style([](Node& n) {
        n.width = vw(9);
        n.min_height = vh(5);
        n.margin = UiRect::all(px(3));
        n.border = UiRect::horizontal(px(1));
        n.justify_content = JustifyContent::Center;
        n.align_items = AlignItems::Center;
    });
}
Node column() {
    return style([](Node& n) { n.flex_direction = FlexDirection::Column; });
}
Node padded_column() {
    return style([](Node& n) {
        n.flex_direction = FlexDirection::Column;
        n.padding = UiRect::all(px(10));
    });
}
Node side_column() {
    Node n = padded_column();
    n.flex_grow = 1.0f;
    n.flex_basis = px(0);
    return n;
}
Node item_row() {
    return style([](Node& n) {
        n.flex_direction = FlexDirection::Row;
        n.align_items = AlignItems::Center;
        n.column_gap = px(10);
    });
}
Node text() {
    return Node{};
}

// ---- cases ---------------------------------------------------------------------------------------

// The list: a title, "New Lobby" and two rows, centred as one column; the two corner buttons.
// Column height 20 + 46 + 2 x 46 = 158, so it starts at (720 - 158) / 2 = 281; the buttons are
// 320 px wide with 5 px margins, the title and the row container are centred on x = 640.
Case lobby_list_frame() {
    return {"lobby_list_frame",
            {
                {"root", "", ui_layout()},
                {"exit", "root", corner_button(10, false)},
                {"settings", "root", corner_button(10, true)},
                {"title", "root", text(), "Lobbies"},
                {"new", "root", text_button()},
                {"new_label", "new", text(), "New Lobby"},
                {"list", "root", column()},
                {"row1", "list", text_button()},
                {"row1_label", "row1", text(), "Alpha (1 players, open)"},
                {"row2", "list", text_button()},
                {"row2_label", "row2", text(), "Beta (0 players, locked)"},
            },
            {
                {"exit", 10, 10, 128, 36},
                {"settings", 148, 10, 39.6f, 36},
                {"title", 605, 281, 70, 20},
                {"new", 480, 306, 320, 36},
                {"new_label", 595, 314, 90, 20},
                {"list", 475, 347, 330, 92},
                {"row1", 480, 352, 320, 36},
                {"row1_label", 525, 360, 230, 20},
                {"row2", 480, 398, 320, 36},
                {"row2_label", 520, 406, 240, 20},
            }};
}

// The in-lobby screen of the owner: name, the two columns (70 vw x 50 vh, 10 px margin, 20 px
// gap, equal halves of 876 px), the waiting line, "Start" and the owner's note.
// Content: 20 + 380 + 20 + 46 + 20 = 486 high, (720 - 486) / 2 = 117 from the top; 916 wide
// (the columns' margin box), (1280 - 916) / 2 = 182 from the left.
Case in_lobby_frame() {
    return {"in_lobby_owner_frame",
            {
                {"root", "", ui_layout()},
                {"leave", "root", corner_button(10, false)},
                {"content", "root", column()},
                {"name", "content", text(), "Mine"},
                {"columns", "content", style([](Node& n) {
                     n.flex_direction = FlexDirection::Row;
                     n.width = vw(70);
                     n.height = vh(50);
                     n.margin = UiRect::all(px(10));
                     n.column_gap = px(20);
                 })},
                {"settings", "columns", side_column()},
                {"settings_label", "settings", text(), "Settings"},
                {"mode", "settings", padded_column()},
                {"mode_label", "mode", text(), "Mode"},
                {"mode_row", "mode", item_row()},
                {"playground", "mode_row", choice_button()},
                {"tournament", "mode_row", choice_button()},
                {"teams", "settings", padded_column()},
                {"teams_label", "teams", text(), "Teams"},
                {"teams_row", "teams", item_row()},
                {"two", "teams_row", choice_button()},
                {"four", "teams_row", choice_button()},
                {"starbase", "settings", padded_column()},
                {"starbase_label", "starbase", text(), "Starbase build time"},
                {"starbase_row", "starbase", item_row()},
                {"slider", "starbase_row", style([](Node& n) {
                     n.width = vw(12);
                     n.height = px(24);
                     n.align_items = AlignItems::Center;
                 })},
                {"minutes", "starbase_row", text(), "30 min"},
                {"players", "columns", side_column()},
                {"players_label", "players", text(), "Players (2)"},
                {"player_list", "players", style([](Node& n) {
                     n.flex_direction = FlexDirection::Column;
                     n.overflow = Overflow::scroll_y();
                     n.flex_grow = 1.0f;
                     n.min_height = px(0);
                 })},
                {"player1", "player_list", text(), "pilot (owner)"},
                {"player2", "player_list", text(), "wing"},
                {"waiting", "content", text(), "Waiting for start"},
                {"start", "content", text_button()},
                {"note", "content", text(), "Leaving closes the lobby"},
            },
            {
                {"leave", 10, 10, 128, 36},
                {"content", 182, 117, 916, 486},
                {"name", 182, 117, 916, 20},
                {"columns", 192, 147, 896, 360},
                {"settings", 192, 147, 438, 360},
                {"settings_label", 202, 157, 418, 20},
                {"mode", 202, 177, 418, 82},
                {"mode_label", 212, 187, 398, 20},
                {"mode_row", 212, 207, 398, 42},
                {"playground", 215, 210, 115.2f, 36},
                {"tournament", 346.2f, 210, 115.2f, 36},
                {"teams", 202, 259, 418, 82},
                {"two", 215, 292, 115.2f, 36},
                {"four", 346.2f, 292, 115.2f, 36},
                {"starbase", 202, 341, 418, 64},
                {"starbase_row", 212, 371, 398, 24},
                {"slider", 212, 371, 153.6f, 24},
                {"minutes", 375.6f, 373, 60, 20},
                {"players", 650, 147, 438, 360},
                {"players_label", 660, 157, 418, 20},
                {"player_list", 660, 177, 418, 320},
                {"player1", 660, 177, 418, 20},
                {"player2", 660, 197, 418, 20},
                {"waiting", 182, 517, 916, 20},
                {"start", 187, 542, 320, 36},
                {"note", 182, 583, 916, 20},
            }};
}

std::vector<Case> cases() {
    return {lobby_list_frame(), in_lobby_frame()};
}

class LobbyLayoutCases : public ::testing::TestWithParam<Case> {};

TEST_P(LobbyLayoutCases, RectanglesMatchHandComputedOnes) {
    const Case& c = GetParam();
    LayoutTree tree;
    std::map<std::string, LayoutTree::Id> ids;
    std::map<LayoutTree::Id, std::string> texts;
    for (const Spec& s : c.nodes) {
        const LayoutTree::Id id = tree.add(s.node, s.parent.empty() ? LayoutTree::npos : ids.at(s.parent));
        ids[s.label] = id;
        if (s.text) {
            tree.set_measured(id, true);
            texts[id] = *s.text;
        }
    }
    std::vector<LayoutBox> out;
    compute_layout(
        tree, LayoutContext{1280, 720, 1.0f},
        [&](LayoutTree::Id id, float) {
            return Size2{10.0f * static_cast<float>(texts.at(id).size()), 20.0f};
        },
        out);
    for (const Expect& e : c.expect) {
        SCOPED_TRACE(e.label);
        const LayoutBox& box = out[ids.at(e.label)];
        EXPECT_NEAR(box.global_x, e.x, 0.01f);
        EXPECT_NEAR(box.global_y, e.y, 0.01f);
        EXPECT_NEAR(box.width, e.w, 0.01f);
        EXPECT_NEAR(box.height, e.h, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LobbyLayoutCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

}  // namespace
