#include "model/reflect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/faction.hpp"
#include "model/ship.hpp"
#include "model/torpedo.hpp"

namespace model::reflect {
namespace {

using faction::Faction;
using ship::ShipType;
using torpedo::TorpedoStatus;

// Keeps the order of the variants, so the comparisons below fail on a reordering as well as on a
// changed name.
std::vector<std::string> names(const EnumInfo& info) {
    std::vector<std::string> out;
    for (const VariantInfo& v : info.variants) out.emplace_back(v.name);
    return out;
}

TEST(Reflection, RegistersTheThreeEnumerationsUnderTheirFullPaths) {
    ASSERT_EQ(registered_enums().size(), 3u);
    const auto* faction = find_enum("model::faction::Faction");
    const auto* ship_type = find_enum("model::ship::ShipType");
    const auto* status = find_enum("model::torpedo::TorpedoStatus");
    ASSERT_TRUE(faction && ship_type && status);
    EXPECT_EQ(find_enum("Faction"), nullptr);

    EXPECT_EQ(names(*faction), (std::vector<std::string>{"Team1", "Team2", "Team3", "Team4", "Neutral", "Unknown"}));
    EXPECT_EQ(names(*ship_type),
              (std::vector<std::string>{"Scout", "Destroyer", "Assault", "Cruiser", "Battleship", "Starbase"}));
    EXPECT_EQ(names(*status), (std::vector<std::string>{"Armed", "SelfDetonated", "Detonated", "Exploded"}));
    EXPECT_NE(faction->doc.find("ECS component for entities that have a faction."), std::string_view::npos);
    EXPECT_NE(faction->doc.find("Inner type is the faction."), std::string_view::npos);
    EXPECT_EQ(status->variants[0].doc, "Torpedo is on its way until lifetime is over or something is hit");
    EXPECT_EQ(status->variants[1].doc, "Torpedo is canceled by its owner");
    EXPECT_EQ(status->variants[2].doc, "Torpedo is detonated by energy wave by enemy before hitting");
    EXPECT_EQ(status->variants[3].doc, "Torpedo has hit a target");
    EXPECT_EQ(variant_count<Faction>(), 6u);
    EXPECT_EQ(variant_count<ShipType>(), 6u);
    EXPECT_EQ(variant_count<TorpedoStatus>(), 4u);
}

TEST(Reflection, ConvertsByVariantNameAndGivesNothingForUnknownNames) {
    EXPECT_EQ(variant_name(Faction::Neutral), "Neutral");
    EXPECT_EQ(from_variant_name<ShipType>("Battleship"), ShipType::Battleship);
    EXPECT_EQ(from_variant_name<Faction>("Team5"), std::nullopt);
    EXPECT_EQ(from_variant_name<Faction>("team1"), std::nullopt);
    EXPECT_EQ(from_variant_name<TorpedoStatus>(""), std::nullopt);

    const DynamicEnum dynamic = to_dynamic(TorpedoStatus::SelfDetonated);
    EXPECT_EQ(dynamic, (DynamicEnum{"model::torpedo::TorpedoStatus", "SelfDetonated"}));
    EXPECT_EQ(from_dynamic<TorpedoStatus>(dynamic), TorpedoStatus::SelfDetonated);
    // Same variant name, other type; and an unknown name of the right type.
    EXPECT_EQ(from_dynamic<Faction>(DynamicEnum{"model::ship::ShipType", "Team1"}), std::nullopt);
    EXPECT_EQ(from_dynamic<Faction>(DynamicEnum{"model::faction::Faction", "Pirates"}), std::nullopt);

    for (std::size_t i = 0; i < variant_count<ShipType>(); ++i) {
        const auto value = static_cast<ShipType>(i);
        EXPECT_EQ(from_dynamic<ShipType>(to_dynamic(value)), value);
    }
}

}  // namespace
}  // namespace model::reflect
