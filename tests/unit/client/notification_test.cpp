// Notification dialogs: colours, the 3 s lifetime and several notifications at once.

#include "notification.hpp"

#include <gtest/gtest.h>

#include <engine/core/system.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "shell2_fixture.hpp"

namespace {

using client::resources::NotificationMessage;
using shell2_test::ShellApp;

struct NotificationApp : ShellApp {
    NotificationApp() {
        app.add_message<NotificationMessage>();
        app.add_system<client::notification_handler>(engine::Phase::Update);
    }
    void notify(std::string text, bool is_error) {
        world().write_message(NotificationMessage{std::move(text), is_error});
    }
    // The label texts under every dialog, in spawn order.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (auto dialog : named("Dialog"))
            for (auto child : world().children_of(dialog))
                if (const auto* t = world().get<engine::ui::Text>(child)) out.push_back(t->text);
        return out;
    }
};

TEST(Notification, ErrorAndPlainTextColoursInADialogBorderedInErrorColour) {
    struct Case {
        bool is_error;
        shell2_test::Srgba shell2_test::Theme::*expected;
    } cases[] = {{true, &shell2_test::Theme::error_color}, {false, &shell2_test::Theme::text_color}};
    for (const auto& c : cases) {
        NotificationApp a;
        a.notify("Connection lost, trying to reconnect", c.is_error);
        a.frame();
        auto dialogs = a.named("Dialog");
        ASSERT_EQ(dialogs.size(), 1u);
        const auto* border = a.world().get<engine::ui::BorderColor>(dialogs[0]);
        ASSERT_NE(border, nullptr);
        EXPECT_EQ(*border, engine::ui::BorderColor::all(a.theme.error_color.to_color()));
        EXPECT_EQ(a.world().get<engine::ui::BackgroundColor>(dialogs[0])->color,
                  a.theme.text_box_background_color.to_color());
        auto children = a.world().children_of(dialogs[0]);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(a.world().get<engine::ui::Text>(children[0])->text, "Connection lost, trying to reconnect");
        EXPECT_EQ(a.world().get<engine::ui::TextColor>(children[0])->color, (a.theme.*c.expected).to_color());
        EXPECT_EQ(a.world().get<engine::ui::TextFont>(children[0])->font_size, 18.0f);
    }
}

TEST(Notification, ShowsForThreeSecondsOfGameTimeThenIsGone) {
    NotificationApp a;
    a.notify("Game server ready, connecting...", false);
    a.frame(0.05);  // spawned in this frame
    double shown_for = 0.0;
    while (!a.named("Dialog").empty() && shown_for < 10.0) {
        a.frame(0.05);
        shown_for += 0.05;
    }
    EXPECT_NEAR(shown_for, 3.0, 0.051);
    EXPECT_TRUE(a.shown().empty());
}

TEST(Notification, SeveralInOneFrameEachGetADialogInWrittenOrder) {
    NotificationApp a;
    a.notify("first", false);
    a.notify("second", true);
    a.frame();
    EXPECT_EQ(a.shown(), (std::vector<std::string>{"first", "second"}));
    // Read once: later frames add nothing.
    a.frames(3);
    EXPECT_EQ(a.named("Dialog").size(), 2u);
}

TEST(Notification, NothingIsShownWithoutATheme) {
    NotificationApp a;
    a.world().remove_resource<client::assets::theme::Theme>();
    a.notify("lost", true);
    a.frames(3);
    EXPECT_TRUE(a.named("Dialog").empty());
}

TEST(Notification, RaisedBeforeTheThemeExistsIsNeverShownLater) {
    NotificationApp a;
    a.world().remove_resource<client::assets::theme::Theme>();
    a.notify("too early", true);
    a.frame();
    // The theme appears while the message is still stored: it stays dropped.
    a.world().insert_resource(a.theme);
    a.frame();
    EXPECT_TRUE(a.named("Dialog").empty());
    a.notify("in time", false);
    a.frame();
    EXPECT_EQ(a.shown(), std::vector<std::string>{"in time"});
}

}  // namespace
