// The indicator, percent and message-fade rules.

#include <gtest/gtest.h>

#include "ecs/text_formats.hpp"

namespace {

using namespace client::ecs::text_formats;

TEST(TextFormats, IndicatorsAndPercents) {
  EXPECT_EQ(fps_text(59.996), "60.00");
  EXPECT_EQ(fps_text(0.0), "0.00");
  EXPECT_EQ(rtt_text(0.0421), "42.10ms");
  EXPECT_EQ(rtt_text(0.0), "0.00ms");
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0.05f, "5%"}, {1.0f, "100%"}, {0.125f, "13%"}, {0.0f, "0%"}, {-0.2f, "0%"}, {0.994f, "99%"}};
  for (const auto& c : cases) EXPECT_EQ(percent_text(c.value), c.text) << c.value;
}

TEST(TextFormats, MessageFade) {
  EXPECT_EQ(message_alpha(false, 5.9), 1.0f);
  EXPECT_EQ(message_alpha(false, 7.0), 0.5f);
  EXPECT_EQ(message_alpha(false, 8.0), 0.0f);
  EXPECT_EQ(message_alpha(false, 100.0), 0.0f);
  EXPECT_EQ(message_alpha(true, 100.0), 1.0f);
}

}  // namespace

#include "ui/scale.hpp"

namespace {

TEST(UiFactor, FollowsTheWindowHeightBetweenOneAndThree) {
  struct Case {
    float height, factor;
  } cases[] = {{720, 1.0f}, {1080, 1.0f}, {1620, 1.5f}, {2160, 2.0f}, {4000, 3.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(client::ui::scale::ui_factor_for(c.height), c.factor) << c.height;
}

}  // namespace
