// The X side of the road test: an X server that stops answering, or a request it answers with an error,
// fails a check; neither hangs nor ends the test program.

#include "x_display.hpp"

#include <gtest/gtest-spi.h>

namespace road {
namespace {

using namespace std::chrono_literals;

TEST(XDisplay, AStalledServerFailsTheCallWithinItsLimitAndLaterCallsReturnAtOnce) {
    XServer x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    Screen screen(x.name(), 1s);
    ASSERT_TRUE(screen.open());
    // While another client holds the server grabbed, it answers no one else.
    Display* grabber = XOpenDisplay(x.name().c_str());
    ASSERT_NE(grabber, nullptr);
    XGrabServer(grabber);
    XSync(grabber, False);

    Shot shot;
    EXPECT_NONFATAL_FAILURE(shot = screen.shot(), "the X server did not answer XGetImage within 1 s");
    EXPECT_EQ(shot.width, 0);
    EXPECT_FALSE(screen.alive());
    const auto start = test_support::Clock::now();
    screen.move(10, 10);
    screen.key(XK_Tab);
    EXPECT_EQ(screen.shot().width, 0);
    EXPECT_LT(test_support::Clock::now() - start, 500ms);
    XCloseDisplay(grabber);
}

TEST(XDisplay, ARequestAnsweredWithAnErrorFailsOnlyThatCall) {
    XServer x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    Screen screen(x.name());
    ASSERT_TRUE(screen.open());
    // No client window yet: reading it back is answered with an error.
    EXPECT_EQ(screen.shot().width, 0);
    EXPECT_TRUE(screen.alive());
    EXPECT_TRUE(screen.has_xtest());
}

}  // namespace
}  // namespace road
