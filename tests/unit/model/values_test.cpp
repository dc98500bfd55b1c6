#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "model/duration.hpp"
#include "model/ship.hpp"
#include "model/shipstatus.hpp"
#include "model/universe.hpp"

namespace model {
namespace {

TEST(ShipStatusSet, NamedBitsAndUnknownBitsAreKept) {
    using shipstatus::ShipStatusSet;
    const ShipStatusSet status{ShipStatusSet::SHIELDS_UP | ShipStatusSet::DESTROYED | 0x8000};
    EXPECT_TRUE(status.contains(ShipStatusSet::SHIELDS_UP));
    EXPECT_TRUE(status.contains(ShipStatusSet::SHIELDS_UP | ShipStatusSet::DESTROYED));
    EXPECT_FALSE(status.contains(ShipStatusSet::SHIELDS_UP | ShipStatusSet::DOCKED));
    EXPECT_EQ(status.bits, 0x8104);
    EXPECT_EQ(ShipStatusSet::SPATIAL_FORCE_ACTIVE, 0x0010);
    EXPECT_EQ(ShipStatusSet::DOCKED, 0x0200);
    EXPECT_EQ(universe::Planet::PROMINENT | universe::Planet::REPAIR | universe::Planet::FUEL, 0x0D);
}

TEST(DockPosition, SlotAnglesGoClockwiseFromTheFront) {
    using ship::DockPosition;
    EXPECT_EQ(ship::dock_angle_degrees(DockPosition::Front), 0.0f);
    EXPECT_EQ(ship::dock_angle_degrees(DockPosition::Right), 90.0f);
    EXPECT_EQ(ship::dock_angle_degrees(DockPosition::Back), 180.0f);
    EXPECT_EQ(ship::dock_angle_degrees(DockPosition::Left), 270.0f);
}

TEST(DockingBay, KeepsShipsAndSlotsParallel) {
    using ship::DockingBay;
    using ship::DockPosition;
    const engine::Entity a{1, 0}, b{2, 0}, c{3, 1};
    DockingBay bay({{a, DockPosition::Left}, {b, DockPosition::Front}});
    bay.push(a, DockPosition::Back);  // a second entry of the same ship
    bay.push(c, DockPosition::Right);
    EXPECT_EQ(bay.ships(), (std::vector<engine::Entity>{a, b, a, c}));
    EXPECT_EQ(bay.positions(), (std::vector<DockPosition>{DockPosition::Left, DockPosition::Front, DockPosition::Back,
                                                          DockPosition::Right}));
    EXPECT_EQ(bay.slot_of(a), DockPosition::Left);  // the first entry counts
    EXPECT_EQ(bay.slot_of(engine::Entity{9, 0}), std::nullopt);

    EXPECT_EQ(bay.remove(a), 2u);
    EXPECT_EQ(bay.ships(), (std::vector<engine::Entity>{b, c}));
    EXPECT_EQ(bay.positions(), (std::vector<DockPosition>{DockPosition::Front, DockPosition::Right}));
    EXPECT_EQ(bay.remove(a), 0u);
    EXPECT_EQ(bay, DockingBay({{b, DockPosition::Front}, {c, DockPosition::Right}}));
    EXPECT_NE(bay, DockingBay({{b, DockPosition::Front}, {c, DockPosition::Left}}));
    bay.clear();
    EXPECT_TRUE(bay.empty());
    EXPECT_EQ(bay.positions().size(), 0u);
}

TEST(Duration, ConvertsAndSubtractsExactly) {
    EXPECT_EQ(Duration::from_millis(1500), (Duration{1, 500'000'000}));
    // The largest input must not overflow on the way, as it would if the milliseconds were first
    // turned into nanoseconds in 64 bits.
    EXPECT_EQ(Duration::from_millis(~std::uint64_t{0}).secs, ~std::uint64_t{0} / 1000);
    // Negative spans become zero instead of wrapping to a huge unsigned value.
    EXPECT_EQ(Duration::from_chrono(std::chrono::milliseconds(-5)), Duration{});
    EXPECT_EQ(Duration::from_chrono(std::chrono::microseconds(2'000'001)), (Duration{2, 1000}));
    // 100 - 200 ns needs a borrow: one second becomes 1'000'000'000 ns, which leaves 999'999'900
    // ns and 2 - 1 = 1 s.
    EXPECT_EQ((Duration{2, 100}).minus(Duration{0, 200}), (Duration{1, 999'999'900}));
    EXPECT_EQ((Duration{1, 0}).minus(Duration{1, 0}), Duration{});
    EXPECT_LT((Duration{0, 999'999'999}), (Duration{1, 0}));
    // 0.015625 is 1/64, which a float holds exactly, so an exact comparison is sound.
    EXPECT_EQ((Duration{0, 15'625'000}).as_secs_f32(), 0.015625f);
}

}  // namespace
}  // namespace model
