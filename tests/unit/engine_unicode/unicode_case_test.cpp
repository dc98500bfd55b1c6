#include "engine/core/unicode_case.hpp"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeCase, ToLowerUsesTheFullMapping) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"Earth", "earth"},
        {"EARTH", "earth"},
        {"earth", "earth"},
        {"ÉARTH Ω", "éarth ω"},
        {"ΣΟΦΙΑ", "σοφια"},
        {"\xC4\xB0", "i\xCC\x87"},  // capital I with dot above: i + combining dot (one to two)
        {"Trappist-1e", "trappist-1e"},
        {"\xFF"
         "A",
         "\xEF\xBF\xBD"
         "a"},  // ill-formed byte becomes U+FFFD
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::unicode::to_lower(c.in), c.out) << c.in;
    }
}

TEST(UnicodeCase, FinalSigmaFollowsItsContext) {
    EXPECT_EQ(engine::unicode::to_lower("ΟΔΟΣ"), "οδος");  // the last sigma is the final form
}

}  // namespace
