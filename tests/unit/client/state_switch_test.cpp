// The delayed state switch and the GameState run conditions, on a headless app.

#include <gtest/gtest.h>

#include <engine/core/app.hpp>
#include <engine/core/log.hpp>

#include "ecs/mod.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace {

using client::game_state::GameState;

GameState current(engine::App& app) {
    return app.world().resource<engine::State<GameState>>().current;
}

TEST(SwitchGameState, SwitchesInTheFrameAfterTheTimerReachesItsDuration) {
    engine::log::Capture log;
    engine::App app;
    app.init_state(GameState::Game);
    app.add_system<client::ecs::switch_game_state>(engine::Phase::Update)
        .run_if(engine::resource_exists<client::resources::SwitchGameStateTimer>());
    app.insert_resource(client::resources::SwitchGameStateTimer{
        engine::Timer::from_seconds(3.0f, engine::TimerMode::Once), GameState::ShipSelection});

    // Game time advances by at most 0.25 s a frame: twelve frames reach 3 s.
    for (int frame = 1; frame < 12; ++frame) {
        app.update_secs(1.0);
        ASSERT_TRUE(app.world().has_resource<client::resources::SwitchGameStateTimer>()) << frame;
    }
    app.update_secs(0.25);
    EXPECT_FALSE(app.world().has_resource<client::resources::SwitchGameStateTimer>());
    EXPECT_EQ(current(app), GameState::Game);
    EXPECT_TRUE(log.contains(engine::log::Level::Info, "Game state timer, switching to ShipSelection"));
    app.update_secs(0.25);
    EXPECT_EQ(current(app), GameState::ShipSelection);
    EXPECT_EQ(log.count("Game state timer, switching to ShipSelection"), 1u);
}

TEST(SwitchGameState, ATimerThatRanOutBeforeItWasInsertedSwitchesAtOnce) {
    engine::App app;
    app.init_state(GameState::Game);
    app.add_system<client::ecs::switch_game_state>(engine::Phase::Update)
        .run_if(engine::resource_exists<client::resources::SwitchGameStateTimer>());
    auto timer = engine::Timer::from_seconds(1.0f, engine::TimerMode::Once);
    timer.tick(engine::duration_from_secs(2.0));
    timer.tick(engine::duration_from_secs(0.1));  // no longer "just" finished
    app.insert_resource(client::resources::SwitchGameStateTimer{timer, GameState::ShipSelection});
    app.update_secs(0.01);
    EXPECT_FALSE(app.world().has_resource<client::resources::SwitchGameStateTimer>());
    app.update_secs(0.01);
    EXPECT_EQ(current(app), GameState::ShipSelection);
}

TEST(GameStateConditions, InGameStateAndLobbyStates) {
    for (std::uint8_t v = 0; v < client::game_state::GAME_STATE_COUNT; ++v) {
        const GameState state = *client::game_state::from_u8(v);
        engine::App app;
        app.init_state(state);
        int in_state_runs = 0, lobby_runs = 0;
        app.add_system(engine::Phase::Update, [&](engine::SystemContext&) { ++in_state_runs; })
            .run_if(client::game_state::run_in_game_state(GameState::InLobby));
        app.add_system(engine::Phase::Update, [&](engine::SystemContext&) { ++lobby_runs; })
            .run_if(client::ecs::lobby::in_lobby_states());
        app.update_secs(0.01);
        EXPECT_EQ(in_state_runs, state == GameState::InLobby ? 1 : 0) << int(v);
        EXPECT_EQ(lobby_runs, (v >= 10 && v <= 17) ? 1 : 0) << int(v);
    }
}

TEST(MessageBuffer, KeepsTheNewestTwentyNewestFirst) {
    client::resources::MessageBuffer buffer;
    for (int i = 1; i <= 21; ++i) {
        client::resources::push_message(buffer, {std::to_string(i), model::faction::Faction::Team1, double(i)});
    }
    ASSERT_EQ(buffer.messages.size(), 20u);
    EXPECT_EQ(buffer.messages.front().text, "21");
    EXPECT_EQ(buffer.messages.back().text, "2");
}

}  // namespace
