// The selection screens' rules: rank gates of the ship cards, display texts and player counts.
#include <gtest/gtest.h>

#include <model/rank.hpp>

#include "ecs/faction_selection/ui.hpp"
#include "ecs/ship_selection/ui.hpp"

namespace {

using model::ship::ShipType;
namespace ship_ui = client::ecs::ship_selection::ui;
namespace team_ui = client::ecs::faction_selection::ui;

TEST(ShipCards, RankGatesFromKillAndLossTotals) {
    struct Case {
        std::uint32_t kills, losses;
        std::uint8_t rank;
        std::vector<ShipType> selectable;  // in card order
    } cases[] = {
        {0, 0, 0, {ShipType::Scout}},
        {150, 100, 1, {ShipType::Scout, ShipType::Destroyer, ShipType::Assault}},
        {1001, 0, 3, {ShipType::Scout, ShipType::Destroyer, ShipType::Cruiser, ShipType::Assault}},
    };
    for (const Case& c : cases) {
        const std::uint8_t rank = model::rank::Rank::from_totals(c.kills, c.losses).index();
        EXPECT_EQ(rank, c.rank) << c.kills << "/" << c.losses;
        std::vector<ShipType> selectable;
        for (ShipType t : ship_ui::CARD_ORDER) {
            if (ship_ui::rank_allows(t, rank)) selectable.push_back(t);
        }
        EXPECT_EQ(selectable, c.selectable) << c.kills << "/" << c.losses;
    }
    struct Gate {
        ShipType type;
        std::uint8_t lowest;
    } gates[] = {{ShipType::Scout, 0},   {ShipType::Destroyer, 1},  {ShipType::Cruiser, 3},
                 {ShipType::Assault, 1}, {ShipType::Battleship, 4}, {ShipType::Starbase, 5}};
    for (const Gate& g : gates) {
        for (std::uint8_t r = 0; r <= 10; ++r) EXPECT_EQ(ship_ui::rank_allows(g.type, r), r >= g.lowest);
    }
}

TEST(ShipCards, CardOrderAndLabels) {
    const char* labels[] = {"Scout", "Destroyer", "Cruiser", "Assault", "Battleship", "Starbase"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(ship_ui::ship_label(ship_ui::CARD_ORDER[i]), labels[i]);
}

TEST(TeamScreen, TeamNamesAndPlayerCounts) {
    using model::faction::Faction;
    EXPECT_EQ(team_ui::team_label(Faction::Team1), "Humans");
    EXPECT_EQ(team_ui::team_label(Faction::Team2), "Gliesenians");
    EXPECT_EQ(team_ui::team_label(Faction::Team3), "Trappists");
    EXPECT_EQ(team_ui::team_label(Faction::Team4), "Waspians");
    EXPECT_EQ(team_ui::player_count_text(0), "0 players");
    EXPECT_EQ(team_ui::player_count_text(1), "1 player");
    EXPECT_EQ(team_ui::player_count_text(12), "12 players");
}

}  // namespace
