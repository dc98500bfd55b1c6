#include "ecs/game/hud/teamlist.hpp"

#include <algorithm>
#include <cstdio>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/input.hpp>
#include <model/combat.hpp>
#include <model/model.hpp>
#include <model/rank.hpp>
#include <model/user.hpp>
#include <unordered_map>
#include <vector>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "components.hpp"
#include "ecs/game/view.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client::ecs::game::hud::teamlist {

namespace kit = ::client::ui;
using engine::Entity;
using engine::ui::GridTrack;
using model::faction::Faction;
using model::ship::ShipType;

namespace {

constexpr const char* kHeaders[TEAM_LIST_COLUMNS] = {"Id", "Ship", "Rank", "Name", "Kills", "Armies", "K/L"};

constexpr std::size_t NAME_COLUMN = 3;
constexpr float COLUMN_GAP = 10.0f;
// The least room the name column keeps: 35 % of a window narrower than about 1330 px would leave it
// none once the fixed columns and gaps (464 px) are placed, and names would run into the kills. The
// panel is then 564 px wide, which at 1280 x 720 still ends left of the ring gauges.
constexpr float NAME_MIN_WIDTH = 100.0f;

std::vector<GridTrack> columns() {
    return {GridTrack::fixed(52), GridTrack::fixed(44), GridTrack::fixed(100), GridTrack::flex(1),
            GridTrack::fixed(56), GridTrack::fixed(62), GridTrack::fixed(90)};
}

// The panel's least width: the fixed columns, the gaps and the name column's least room.
float panel_min_width() {
    const auto tracks = columns();
    float width = COLUMN_GAP * static_cast<float>(tracks.size() - 1) + NAME_MIN_WIDTH;
    for (const GridTrack& t : tracks) width += t.kind == GridTrack::Kind::Px ? t.value : 0.0f;
    return width;
}

struct UserRow {
    Entity user;
    Faction faction;
    std::uint32_t id;
    const model::user::Username* name;
    std::uint32_t kills;
    std::uint32_t losses;
};

struct ShipInfo {
    ShipType type;
    float kills;
    std::uint8_t armies;
    bool destroyed;
};

// What the content system keeps between frames to avoid allocating.
struct Scratch {
    std::vector<UserRow> users;
    std::unordered_map<std::uint64_t, ShipInfo> ships;
    std::string texts[TEAM_LIST_COLUMNS];
};

void set_text(engine::Mut<engine::ui::Text>& text, const std::string& value) {
    if (text.read().text != value) text->text = value;
}

}  // namespace

const char* faction_letter(Faction faction) {
    switch (faction) {
        case Faction::Team1:
            return "H";
        case Faction::Team2:
            return "G";
        case Faction::Team3:
            return "T";
        case Faction::Team4:
            return "W";
        case Faction::Neutral:
            return "N";
        default:
            return "?";
    }
}

const char* ship_code(ShipType type) {
    switch (type) {
        case ShipType::Scout:
            return "SC";
        case ShipType::Destroyer:
            return "DS";
        case ShipType::Assault:
            return "AS";
        case ShipType::Cruiser:
            return "CS";
        case ShipType::Battleship:
            return "BS";
        case ShipType::Starbase:
            return "SB";
        default:
            return "-";
    }
}

std::optional<TeamListCell> find_team_list_cell(engine::World& world, const TeamListGridMap& map, std::size_t row,
                                                std::size_t column) {
    const auto it = map.cells.find({row, column});
    if (it == map.cells.end()) {
        engine::log::warn("no team list text entity id for row {} and column {} found", row, column);
        return std::nullopt;
    }
    const Entity e = it->second;
    auto text = world.get_mut<engine::ui::Text>(e);
    auto color = world.get_mut<engine::ui::TextColor>(e);
    auto node = world.get_mut<engine::ui::Node>(e);
    if (!text || !color || !node) return std::nullopt;
    return TeamListCell{text, color, node};
}

void spawn_team_list(engine::World& world, engine::Commands commands, Entity root) {
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    auto& map = world.resource_mut<TeamListGridMap>().get();

    engine::ui::Node panel;
    panel.position_type = engine::ui::PositionType::Absolute;
    panel.left = engine::ui::px(0);
    panel.bottom = engine::ui::px(10);
    panel.width = engine::ui::percent(35);
    panel.min_width = engine::ui::px(panel_min_width());
    panel.height = engine::ui::px(292);
    panel.flex_direction = engine::ui::FlexDirection::Column;
    auto panel_e = commands.spawn(panel, engine::Name{"Team list"}, HudTeamList{}, components::HudClickable{},
                                  engine::ui::BackgroundColor{theme.text_box_background_color.to_color()},
                                  engine::Visibility::Inherited);
    panel_e.set_parent(root);

    engine::ui::Node header;
    header.display = engine::ui::Display::Grid;
    header.width = engine::ui::percent(100);
    header.grid_template_columns = columns();
    header.column_gap = engine::ui::px(COLUMN_GAP);
    auto header_e =
        commands.spawn(header, engine::Name{"Team list header"}, HudTeamList{}, engine::Visibility::Inherited);
    header_e.set_parent(panel_e.id());
    kit::LabelStyle head_style = kit::centred_style(fonts.orbitron, 16.0f, theme.neutral_color);
    for (const char* text : kHeaders) {
        kit::spawn_child(commands, header_e.id(), kit::label(text, head_style), HudTeamList{},
                         engine::Visibility::Inherited);
    }

    engine::ui::Node rows;
    rows.display = engine::ui::Display::Grid;
    rows.width = engine::ui::percent(100);
    rows.grid_template_columns = columns();
    rows.column_gap = engine::ui::px(COLUMN_GAP);
    rows.flex_grow = 1.0f;
    rows.flex_basis = engine::ui::px(0);
    rows.min_height = engine::ui::px(0);
    rows.overflow = engine::ui::Overflow::scroll_y();
    auto rows_e = commands.spawn(rows, engine::Name{"Team list rows"}, HudTeamList{}, TeamListScroll{},
                                 engine::ui::ScrollPosition{}, engine::ui::Hovered{}, engine::Visibility::Inherited);
    rows_e.set_parent(panel_e.id());

    const kit::LabelStyle cell_style = kit::centred_style(fonts.orbitron, 14.0f, theme.neutral_color);
    // User names have no spaces: one longer than its column breaks between characters.
    kit::LabelStyle name_style = cell_style;
    name_style.layout.line_break = engine::LineBreak::AnyCharacter;
    for (std::size_t row = 0; row < TEAM_LIST_ROWS; ++row) {
        for (std::size_t column = 0; column < TEAM_LIST_COLUMNS; ++column) {
            const kit::LabelStyle& style = column == NAME_COLUMN ? name_style : cell_style;
            auto cell = kit::spawn_child(commands, rows_e.id(), kit::label("", style), HudTeamList{},
                                         engine::Visibility::Inherited);
            map.cells[{row, column}] = cell.id();
        }
    }
}

void update_team_list_content(engine::SystemContext& cx) {
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    const auto* map = cx.get_resource<TeamListGridMap>();
    // No team list was built for this visit (no own user when Game was entered).
    if (theme == nullptr || map == nullptr || map->cells.empty()) return;
    auto& world = cx.world();
    auto& scratch = cx.local<Scratch>();

    scratch.users.clear();
    for (auto [e, name, faction, kills, losses, id] :
         cx.query<Entity, const model::user::Username, const Faction, const model::combat::TotalKillCount,
                  const model::combat::TotalLossCount, const model::NetworkEntityId>()) {
        scratch.users.push_back(UserRow{e, faction, id.value, &name, kills.value, losses.value});
    }
    std::stable_sort(scratch.users.begin(), scratch.users.end(), [](const UserRow& a, const UserRow& b) {
        if (a.faction != b.faction) return static_cast<int>(a.faction) < static_cast<int>(b.faction);
        return a.id < b.id;
    });

    // Each user's ship: the first linked one, unless a later one is not destroyed and it is.
    scratch.ships.clear();
    for (auto [e, link, type, kills, armies] :
         cx.query<Entity, const model::Link, const ShipType, const model::combat::KillCount, const model::Armies>()) {
        const bool destroyed = world.has<components::Destroyed>(e);
        const ShipInfo info{type, kills.value, armies.value, destroyed};
        auto [it, inserted] = scratch.ships.try_emplace(link.value.to_bits(), info);
        if (!inserted && it->second.destroyed && !destroyed) it->second = info;
    }

    const std::size_t listed = std::min(scratch.users.size(), TEAM_LIST_ROWS);
    char buffer[64];
    for (std::size_t row = 0; row < listed; ++row) {
        const UserRow& u = scratch.users[row];
        const auto ship = scratch.ships.find(u.user.to_bits());
        const bool has_ship = ship != scratch.ships.end();
        auto& t = scratch.texts;
        t[0] = faction_letter(u.faction);
        t[0] += std::to_string(u.id);
        t[1] = has_ship ? ship_code(ship->second.type) : "-";
        t[2] = model::rank::Rank::from_totals(u.kills, u.losses).title();
        t[3] = u.name->value;
        std::snprintf(buffer, sizeof buffer, "%.2f", has_ship ? static_cast<double>(ship->second.kills) : 0.0);
        t[4] = buffer;
        t[5] = std::to_string(has_ship ? ship->second.armies : 0);
        t[6] = std::to_string(u.kills) + "/" + std::to_string(u.losses);
        const engine::Color color = view::faction_color(*theme, u.faction);
        for (std::size_t column = 0; column < TEAM_LIST_COLUMNS; ++column) {
            auto cell = find_team_list_cell(world, *map, row, column);
            if (!cell) continue;
            set_text(cell->text, t[column]);
            cell->color.set_if_neq(engine::ui::TextColor{color});
            if (cell->node.read().display != engine::ui::Display::Flex) cell->node->display = engine::ui::Display::Flex;
        }
    }
    const engine::Color neutral = theme->neutral_color.to_color();
    for (std::size_t row = listed; row < TEAM_LIST_ROWS; ++row) {
        for (std::size_t column = 0; column < TEAM_LIST_COLUMNS; ++column) {
            auto cell = find_team_list_cell(world, *map, row, column);
            if (!cell) continue;
            if (!cell->text.read().text.empty()) cell->text->text.clear();
            cell->color.set_if_neq(engine::ui::TextColor{neutral});
            if (cell->node.read().display != engine::ui::Display::None) cell->node->display = engine::ui::Display::None;
        }
    }
}

void update_team_list_visibility(engine::SystemContext& cx) {
    const auto* visible = cx.get_resource<resources::VisibleHudElements>();
    if (visible == nullptr) return;
    const engine::Visibility want = visible->teamlist ? engine::Visibility::Visible : engine::Visibility::Hidden;
    for (auto [v] : cx.query<engine::Mut<engine::Visibility>>(engine::With<HudTeamList>{})) v.set_if_neq(want);
}

void scroll_team_list(engine::SystemContext& cx) {
    const auto* wheel = cx.get_resource<engine::AccumulatedMouseScroll>();
    if (wheel == nullptr || wheel->delta.y == 0.0f) return;
    const float amount =
        wheel->unit == engine::MouseScrollUnit::Line ? TEAM_LIST_LINE_STEP * wheel->delta.y : wheel->delta.y;
    for (auto [hovered, position] :
         cx.query<const engine::ui::Hovered, engine::Mut<engine::ui::ScrollPosition>>(engine::With<TeamListScroll>{})) {
        if (!hovered.value) continue;
        position->y = std::max(position.read().y + amount, 0.0f);
    }
}

}  // namespace client::ecs::game::hud::teamlist
