// The game-message buffer and the message box: newest messages at the bottom, faction colours,
// fading while the panel is hidden, and the box's life from faction selection to the lobby.

#include "ecs/messages.hpp"

#include <gtest/gtest.h>

#include <engine/render/visibility.hpp>
#include <engine/ui/text.hpp>

#include "ecs/text_formats.hpp"
#include "shell2_fixture.hpp"

namespace {

using client::ecs::messages::MessageBox;
using client::resources::Message;
using client::resources::MessageBuffer;
using client::resources::VisibleHudElements;
using model::faction::Faction;
using shell2_test::GameState;
using shell2_test::ShellApp;

TEST(MessageBuffer, KeepsTheTwentyNewestNewestFirst) {
    MessageBuffer buffer;
    for (int i = 1; i <= 21; ++i)
        client::resources::push_message(buffer, Message{std::to_string(i), Faction::Team1, 0.0});
    ASSERT_EQ(buffer.messages.size(), 20u);
    EXPECT_EQ(buffer.messages.front().text, "21");
    EXPECT_EQ(buffer.messages.back().text, "2");
}

struct MessagesApp : ShellApp {
    explicit MessagesApp(GameState initial = GameState::LoadingPass2) : ShellApp(initial) {
        app.insert_resource(VisibleHudElements{});
        app.insert_resource(MessageBuffer{});
        app.add_plugin(client::ecs::messages::MessagesPlugin);
    }
    std::vector<engine::Entity> boxes() { return world().query<engine::Entity>(engine::With<MessageBox>{}).entities(); }
    std::vector<engine::Entity> lines() { return world().children_of(boxes().at(0)); }
    double now() const { return app.world().resource<engine::Time<engine::Real>>().elapsed_secs_f64(); }
    void push(std::string text, Faction faction, double received) {
        client::resources::push_message(world().resource_mut<MessageBuffer>().get(),
                                        Message{std::move(text), faction, received});
    }
    const std::string& text(engine::Entity e) { return world().get<engine::ui::Text>(e)->text; }
    engine::Color color(engine::Entity e) { return world().get<engine::ui::TextColor>(e)->color; }
};

TEST(MessageBox, NewestAtTheBottomInFactionColoursAndBlankLinesAbove) {
    MessagesApp a;
    a.go_to(GameState::FactionSelection);
    ASSERT_EQ(a.boxes().size(), 1u);
    ASSERT_EQ(a.lines().size(), 15u);
    a.push("oldest", Faction::Team3, a.now());
    a.push("middle", Faction::Neutral, a.now());
    a.push("newest", static_cast<Faction>(5), a.now());
    a.frame();
    auto lines = a.lines();
    EXPECT_EQ(a.text(lines[14]), "newest");
    EXPECT_EQ(a.color(lines[14]), a.theme.unknown_color.to_color());
    EXPECT_EQ(a.text(lines[13]), "middle");
    EXPECT_EQ(a.color(lines[13]), a.theme.neutral_color.to_color());
    EXPECT_EQ(a.text(lines[12]), "oldest");
    EXPECT_EQ(a.color(lines[12]), a.theme.team3_color.to_color());
    for (std::size_t p = 0; p < 12; ++p) {
        EXPECT_EQ(a.text(lines[p]), " ");
        EXPECT_EQ(a.color(lines[p]), a.theme.neutral_color.with_alpha(0.0f).to_color());
    }
    EXPECT_EQ(*a.world().get<engine::Visibility>(lines[0]), engine::Visibility::Visible);
}

TEST(MessageBox, ShowsOnlyTheFifteenNewestOfTwenty) {
    MessagesApp a;
    a.go_to(GameState::FactionSelection);
    for (int i = 1; i <= 20; ++i) a.push(std::to_string(i), Faction::Team1, a.now());
    a.frame();
    auto lines = a.lines();
    EXPECT_EQ(a.text(lines[14]), "20");
    EXPECT_EQ(a.text(lines[0]), "6");
}

TEST(MessageBox, PanelOnlyInGameWithTheSwitchOnAndHiddenMessagesFade) {
    MessagesApp a;
    a.go_to(GameState::FactionSelection);
    a.push("m", Faction::Team1, a.now());
    a.frame();
    const auto box = a.boxes().at(0);
    const auto bottom = a.lines()[14];
    EXPECT_EQ(*a.world().get<engine::Visibility>(box), engine::Visibility::Hidden);
    EXPECT_FLOAT_EQ(a.color(bottom).a, 1.0f);
    a.frames(7, 1.0);  // 7 s of real time later
    const double age = a.now() - a.world().resource<MessageBuffer>().messages.front().received_secs;
    EXPECT_FLOAT_EQ(a.color(bottom).a, client::ecs::text_formats::message_alpha(false, age));
    EXPECT_LT(a.color(bottom).a, 1.0f);

    a.go_to(GameState::Game);
    a.frame();
    EXPECT_EQ(*a.world().get<engine::Visibility>(box), engine::Visibility::Visible);
    EXPECT_FLOAT_EQ(a.color(bottom).a, 1.0f);

    a.world().resource_mut<VisibleHudElements>()->messages = false;
    a.frames(3, 1.0);
    EXPECT_EQ(*a.world().get<engine::Visibility>(box), engine::Visibility::Hidden);
    EXPECT_FLOAT_EQ(a.color(bottom).a, 0.0f);
}

TEST(MessageBox, LivesFromFactionSelectionUntilTheLobbyAndConnectingClearsTheBuffer) {
    MessagesApp a;
    a.push("old", Faction::Team1, 0.0);
    a.go_to(GameState::ConnectGameServer);
    EXPECT_TRUE(a.world().resource<MessageBuffer>().messages.empty());
    a.go_to(GameState::FactionSelection);
    a.go_to(GameState::FactionSelection);  // entering again while it exists spawns no second box
    EXPECT_EQ(a.boxes().size(), 1u);
    a.go_to(GameState::Game);
    EXPECT_EQ(a.boxes().size(), 1u);
    a.go_to(GameState::InLobby);
    EXPECT_TRUE(a.boxes().empty());
    a.go_to(GameState::FactionSelection);
    a.go_to(GameState::ShowLobbies);
    EXPECT_TRUE(a.boxes().empty());
    EXPECT_TRUE(a.named("Label").empty());
}

}  // namespace
