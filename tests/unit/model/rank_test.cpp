#include "model/rank.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace model::rank {
namespace {

TEST(RankFromTotals, FollowsTheStrictKillAndRatioRulesInF32) {
    struct Case {
        std::uint32_t kills;
        std::uint32_t losses;
        Rank::Value expected;
    };
    // Neighbouring rows bracket the ratio limits: 501/556 is about 0.901 and gives
    // LieutenantJuniorGrade, while 501/557 is about 0.899 and gives Ensign. Likewise 101/126 is
    // about 0.802 and 101/127 about 0.795. In the last row both totals round to the same float, so
    // the ratio is exactly 1.0.
    const Case cases[] = {
        {40001, 20000, Rank::FleetAdmiral},
        {40000, 20000, Rank::Admiral},  // kill test is strict; ratio 2.0 passes 1.8
        {40001, 20001, Rank::Admiral},  // ratio just below 2.0
        {30001, 16000, Rank::Admiral},
        {20001, 13000, Rank::ViceAdmiral},
        {15001, 10000, Rank::FleetCaptain},
        {10001, 7000, Rank::Captain},
        {13000, 10000, Rank::Commander},  // 13000/10000 in f32 equals 1.3f: not greater
        {5001, 4000, Rank::Commander},
        {2001, 2000, Rank::LieutenantCommander},
        {1001, 1001, Rank::LieutenantJuniorGrade},  // ratio exactly 1.0 fails the 1.0 tests
        {1001, 1000, Rank::Lieutenant},
        {501, 556, Rank::LieutenantJuniorGrade},
        {501, 557, Rank::Ensign},
        {101, 0, Rank::Ensign},  // no losses: infinite ratio
        {101, 126, Rank::Ensign},
        {101, 127, Rank::Cadet},
        {100, 0, Rank::Cadet},
        {100, 1, Rank::Cadet},
        {0, 0, Rank::Cadet},  // NaN ratio fails every test
        {0, 5, Rank::Cadet},
        {std::numeric_limits<std::uint32_t>::max(), 0, Rank::FleetAdmiral},
        {std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
         Rank::LieutenantJuniorGrade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kills << "/" << c.losses);
        EXPECT_EQ(Rank::from_totals(c.kills, c.losses), Rank(c.expected));
    }
}

TEST(RankTitle, GivesEveryTitleByIndex) {
    const char* titles[] = {"Cadet",   "Ensign",      "Lt.JG",        "Lt.",     "Lt.Cmd",     "Cmdr.",
                            "Captain", "Flt.Captain", "Vice Admiral", "Admiral", "Flt.Admiral"};
    for (std::uint8_t i = 0; i <= 10; ++i) {
        const Rank rank(static_cast<Rank::Value>(i));
        EXPECT_EQ(rank.index(), i);
        EXPECT_EQ(rank.title(), titles[i]);
    }
    EXPECT_LT(Rank(Rank::Cadet), Rank(Rank::FleetAdmiral));
}

}  // namespace
}  // namespace model::rank
