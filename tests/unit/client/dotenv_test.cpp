// The ".env" loader: its line forms, hostile input, search upwards and no overriding.

#include "dotenv.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.hpp"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(DotEnv, LineForms) {
    const std::string text =
        "# comment\n"
        "\n"
        "PLAIN=value\n"
        "  SPACED  =  padded value  \n"
        "export EXPORTED=yes\n"
        "EMPTY=\n"
        "SINGLE='literal \\n $HOME # not a comment'\n"
        "DOUBLE=\"line\\none \\\"q\\\" \\\\ \\$\" # trailing comment\n"
        "BARE=abc # comment\n"
        "HASH=a#b\n"
        "CRLF=dos\r\n"
        "dotted.name=1\n"
        "EQUALS=a=b\n";
    const Pairs expected = {
        {"PLAIN", "value"},
        {"SPACED", "padded value"},
        {"EXPORTED", "yes"},
        {"EMPTY", ""},
        {"SINGLE", "literal \\n $HOME # not a comment"},
        {"DOUBLE", "line\none \"q\" \\ $"},
        {"BARE", "abc"},
        {"HASH", "a#b"},
        {"CRLF", "dos"},
        {"dotted.name", "1"},
        {"EQUALS", "a=b"},
    };
    EXPECT_EQ(client::dotenv::parse(text), expected);
}

TEST(DotEnv, BadLinesAreSkippedAndTheRestIsRead) {
    const std::string text =
        "NO_EQUALS\n"
        "=novalue\n"
        "1DIGIT=x\n"
        "BAD NAME=x\n"
        "UNTERMINATED=\"abc\n"
        "UNTERMINATED2='abc\n"
        "JUNK_AFTER=\"a\" b\n"
        "BAD_ESCAPE=\"\\q\"\n"
        "HALF_QUOTE=ab\"c\n"
        "DANGLING=\"abc\\\n" +
        std::string("NUL=a\0b\n", 8) +
        "GOOD=1\n"
        "\xff\xfe=2\n"
        "LAST=end";
    EXPECT_EQ(client::dotenv::parse(text), (Pairs{{"GOOD", "1"}, {"LAST", "end"}}));
}

TEST(DotEnv, BinaryGarbageNeverCrashes) {
    std::string noise;
    unsigned state = 12345;
    for (int i = 0; i < 20000; ++i) {
        state = state * 1103515245u + 12345u;
        noise.push_back(static_cast<char>(state >> 16));
    }
    for (const auto& [name, value] : client::dotenv::parse(noise)) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(value.find('\0'), std::string::npos);
    }
}

TEST(DotEnv, FoundInAParentAndNeverOverridesTheEnvironment) {
    test_support::TempDir dir;
    dir.write(".env", "KELVA_TEST_FROM_FILE=file\nKELVA_TEST_PRESET=file\n");
    std::filesystem::create_directories(dir.path() / "a/b");
    std::filesystem::create_directories(dir.path() / "a/.env");  // a folder, not a file: skipped
    EXPECT_EQ(client::dotenv::find(dir.path() / "a/b"), dir.path() / ".env");

    ::unsetenv("KELVA_TEST_FROM_FILE");
    ::setenv("KELVA_TEST_PRESET", "process", 1);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path() / "a/b");
    client::dotenv::load();
    std::filesystem::current_path(old);
    EXPECT_STREQ(std::getenv("KELVA_TEST_FROM_FILE"), "file");
    EXPECT_STREQ(std::getenv("KELVA_TEST_PRESET"), "process");
}

TEST(DotEnv, OversizedFileIsIgnored) {
    test_support::TempDir dir;
    dir.write(".env", "KELVA_TEST_BIG=1\n" + std::string(client::dotenv::MAX_FILE_SIZE, '#'));
    ::unsetenv("KELVA_TEST_BIG");
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    client::dotenv::load();
    std::filesystem::current_path(old);
    EXPECT_EQ(std::getenv("KELVA_TEST_BIG"), nullptr);
}

}  // namespace
