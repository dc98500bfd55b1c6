#include "uuid.hpp"

#include <gtest/gtest.h>

namespace client {
namespace {

TEST(Uuid, ParsesAnyCaseAndWritesLowerCase) {
    const auto upper = Uuid::parse("123E4567-E89B-12D3-A456-426614174000");
    const auto lower = Uuid::parse("123e4567-e89b-12d3-a456-426614174000");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(upper->to_string(), "123e4567-e89b-12d3-a456-426614174000");
    EXPECT_EQ(upper->bytes()[0], 0x12);
    EXPECT_EQ(upper->bytes()[15], 0x00);
}

TEST(Uuid, DefaultIsNil) {
    EXPECT_TRUE(Uuid{}.is_nil());
    EXPECT_EQ(Uuid{}.to_string(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsMalformedTextWithAReasonThatDoesNotEchoIt) {
    const char* cases[] = {
        "",
        "123e4567e89b12d3a456426614174000",       // no hyphens
        "123e4567-e89b-12d3-a456-42661417400",    // short
        "123e4567-e89b-12d3-a456-4266141740000",  // long
        "123e4567-e89b-12d3-a456_426614174000",   // wrong separator
        "123e4567-e89b-12d3-a456-42661417400g",   // not hex
        "123e456--e89b-12d3-a456-426614174000",   // hyphen in a group
        "{23e4567-e89b-12d3-a456-426614174000",
    };
    for (const char* text : cases) {
        std::string reason;
        EXPECT_FALSE(Uuid::parse(text, &reason)) << text;
        EXPECT_FALSE(reason.empty()) << text;
        if (std::string_view(text).size() > 8) {
            EXPECT_EQ(reason.find(text), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace client
