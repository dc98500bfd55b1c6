#pragma once
// The style of a UI node: sizes, box edges and the flexbox / grid properties the layout understands.
// Pure data; the layout (layout.hpp) turns a tree of these into rectangles.

#include <cstdint>
#include <optional>
#include <vector>

namespace engine::ui {

// A length: auto, logical px (times the UI scale), % of the containing block, or % of the viewport.
struct Val {
    enum class Unit : std::uint8_t { Auto, Px, Percent, Vw, Vh };
    Unit unit = Unit::Auto;
    float value = 0.0f;

    constexpr bool is_auto() const { return unit == Unit::Auto; }
    friend constexpr bool operator==(const Val&, const Val&) = default;
};

constexpr Val auto_val() {
    return Val{};
}
constexpr Val px(float v) {
    return Val{Val::Unit::Px, v};
}
constexpr Val percent(float v) {
    return Val{Val::Unit::Percent, v};
}
constexpr Val vw(float v) {
    return Val{Val::Unit::Vw, v};
}
constexpr Val vh(float v) {
    return Val{Val::Unit::Vh, v};
}

// Four edges (margin, padding, border widths, insets).
struct UiRect {
    Val left = px(0), right = px(0), top = px(0), bottom = px(0);

    static constexpr UiRect all(Val v) { return {v, v, v, v}; }
    static constexpr UiRect horizontal(Val v) { return {v, v, px(0), px(0)}; }
    static constexpr UiRect vertical(Val v) { return {px(0), px(0), v, v}; }
    static constexpr UiRect axes(Val h, Val v) { return {h, h, v, v}; }
    static constexpr UiRect bottom_only(Val v) { return {px(0), px(0), px(0), v}; }
    friend constexpr bool operator==(const UiRect&, const UiRect&) = default;
};

enum class Display : std::uint8_t { Flex, Grid, None };
enum class PositionType : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap };
enum class JustifyContent : std::uint8_t {
    Default,
    Start,
    End,
    FlexStart,
    FlexEnd,
    Center,
    SpaceBetween,
    SpaceAround,
    SpaceEvenly
};
// Default means stretch.
enum class AlignItems : std::uint8_t { Default, Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
// Auto follows the parent's AlignItems.
enum class AlignSelf : std::uint8_t { Auto, Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
// Default means stretch.
enum class AlignContent : std::uint8_t {
    Default,
    Start,
    End,
    FlexStart,
    FlexEnd,
    Center,
    SpaceBetween,
    SpaceAround,
    Stretch
};
enum class OverflowAxis : std::uint8_t { Visible, Clip, Hidden, Scroll };

struct Overflow {
    OverflowAxis x = OverflowAxis::Visible;
    OverflowAxis y = OverflowAxis::Visible;

    static constexpr Overflow scroll_y() { return {OverflowAxis::Visible, OverflowAxis::Scroll}; }
    static constexpr Overflow clip() { return {OverflowAxis::Clip, OverflowAxis::Clip}; }
    bool clips_x() const { return x != OverflowAxis::Visible; }
    bool clips_y() const { return y != OverflowAxis::Visible; }
    friend constexpr bool operator==(const Overflow&, const Overflow&) = default;
};

// A grid column track: a fixed px width, `minmax(0, Nfr)`, or auto (sized by its items).
struct GridTrack {
    enum class Kind : std::uint8_t { Px, Fr, Auto };
    Kind kind = Kind::Auto;
    float value = 0.0f;

    static constexpr GridTrack fixed(float logical_px) { return {Kind::Px, logical_px}; }
    static constexpr GridTrack flex(float fr) { return {Kind::Fr, fr}; }
    static constexpr GridTrack auto_track() { return {Kind::Auto, 0.0f}; }
    friend constexpr bool operator==(const GridTrack&, const GridTrack&) = default;
};

// The layout style of one UI node. Sizes are border-box sizes (padding and border included).
struct Node {
    Display display = Display::Flex;
    PositionType position_type = PositionType::Relative;
    Overflow overflow{};

    // Insets: absolute nodes are placed by them; relative nodes are shifted by them.
    Val left{}, right{}, top{}, bottom{};

    Val width{}, height{};
    Val min_width{}, min_height{};
    Val max_width{}, max_height{};
    std::optional<float> aspect_ratio;  // width / height

    UiRect margin{};  // an Auto edge takes free space (flex items)
    UiRect padding{};
    UiRect border{};

    FlexDirection flex_direction = FlexDirection::Row;
    FlexWrap flex_wrap = FlexWrap::NoWrap;
    JustifyContent justify_content = JustifyContent::Default;
    AlignItems align_items = AlignItems::Default;
    AlignSelf align_self = AlignSelf::Auto;
    AlignContent align_content = AlignContent::Default;
    float flex_grow = 0.0f;
    float flex_shrink = 1.0f;
    Val flex_basis{};

    Val row_gap = px(0);
    Val column_gap = px(0);

    // Grid containers: the column tracks; rows are placed automatically and sized by their content.
    std::vector<GridTrack> grid_template_columns;

    friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace engine::ui
