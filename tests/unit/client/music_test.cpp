// Combat detection and music fades on a headless app.

#include "ecs/music.hpp"

#include <gtest/gtest.h>

#include <engine/core/app.hpp>
#include <engine/core/query.hpp>
#include <model/faction.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>

#include "components.hpp"

namespace {

using client::components::BaseVolume;
using client::components::OwnShipEntity;
using client::ecs::AlertStatus;
using model::faction::Faction;
using model::moving::Position;
using model::ship::ShipType;

struct CombatApp {
    engine::App app;
    engine::Entity own;
    CombatApp() {
        app.add_system<client::ecs::check_combat>(engine::Phase::Update);
        own = app.world().spawn(OwnShipEntity{}, Faction::Team1, Position{0, 0}, ShipType::Scout);
    }
    bool alerted() const { return app.world().has<AlertStatus>(own); }
};

TEST(CheckCombat, RaisesBelow9000AndClearsFrom12000) {
    CombatApp c;
    const auto enemy = c.app.world().spawn(Faction::Team2, Position{10000, 0}, ShipType::Destroyer);
    struct Step {
        float x;
        bool alerted;
    } steps[] = {{10000, false}, {9000, false},  {8999, true},  {11999, true},
                 {10000, true},  {12000, false}, {9500, false}, {-8000, true}};
    for (const auto& s : steps) {
        c.app.world().insert(enemy, Position{s.x, 0});
        c.app.update_secs(0.016);
        EXPECT_EQ(c.alerted(), s.alerted) << s.x;
    }
    // The enemy leaves the world: no enemy at all clears the alert.
    c.app.world().despawn(enemy);
    c.app.update_secs(0.016);
    EXPECT_FALSE(c.alerted());
}

TEST(CheckCombat, OnlyOtherFactionsCountAndNeutralIsAnEnemy) {
    CombatApp c;
    c.app.world().spawn(Faction::Team1, Position{10, 10}, ShipType::Scout);
    c.app.world().spawn(Faction::Team3, Position{100, 0});  // not a ship: no ShipType
    c.app.update_secs(0.016);
    EXPECT_FALSE(c.alerted());
    c.app.world().spawn(Faction::Neutral, Position{0, 5000}, ShipType::Starbase);
    c.app.update_secs(0.016);
    EXPECT_TRUE(c.alerted());
}

TEST(CheckCombat, NothingWithoutExactlyOneOwnShip) {
    CombatApp c;
    c.app.world().spawn(OwnShipEntity{}, Faction::Team1, Position{0, 0}, ShipType::Scout);
    c.app.world().spawn(Faction::Team2, Position{1, 0}, ShipType::Scout);
    c.app.update_secs(0.016);
    EXPECT_FALSE(c.alerted());
}

TEST(CheckCombat, ASecondOwnShipWithoutPositionStillMeansTwo) {
    CombatApp c;
    const auto second = c.app.world().spawn(OwnShipEntity{});
    c.app.world().spawn(Faction::Team2, Position{1, 0}, ShipType::Scout);
    c.app.update_secs(0.016);
    EXPECT_FALSE(c.alerted());
    c.app.world().despawn(second);
    c.app.update_secs(0.016);
    EXPECT_TRUE(c.alerted());
}

TEST(MusicFades, CalmTrackRisesToFullIn1_6SecondsAndFadedTrackIsRemovedAfter2) {
    engine::App app;
    app.add_system<client::ecs::music::fade_in>(engine::Phase::Update);
    app.add_system<client::ecs::music::fade_out>(engine::Phase::Update);
    const auto rising = app.world().spawn(BaseVolume{0.2f}, client::ecs::music::FadeIn{});
    const auto falling = app.world().spawn(BaseVolume{1.0f}, client::ecs::music::FadeOut{});

    for (int frame = 1; frame <= 15; ++frame) app.update_secs(0.1);
    EXPECT_NEAR(app.world().get<BaseVolume>(rising)->value, 0.95f, 1e-4f);
    EXPECT_TRUE(app.world().has<client::ecs::music::FadeIn>(rising));
    app.update_secs(0.1);  // 1.6 s
    EXPECT_FLOAT_EQ(app.world().get<BaseVolume>(rising)->value, 1.0f);
    EXPECT_FALSE(app.world().has<client::ecs::music::FadeIn>(rising));

    for (int frame = 17; frame <= 20; ++frame) app.update_secs(0.1);  // 2.0 s
    ASSERT_TRUE(app.world().is_alive(falling));
    EXPECT_LE(app.world().get<BaseVolume>(falling)->value, 1e-5f);
    app.update_secs(0.1);
    app.update_secs(0.1);
    EXPECT_FALSE(app.world().is_alive(falling));
}

TEST(MusicFades, TrackIndexUsesTheRandomByte) {
    using client::ecs::music::track_index;
    EXPECT_EQ(track_index(true, 0), 0u);
    EXPECT_EQ(track_index(true, 9), 4u);
    EXPECT_EQ(track_index(true, 255), 0u);
    EXPECT_EQ(track_index(false, 1), 1u);
    EXPECT_EQ(track_index(false, 254), 0u);
}

}  // namespace
