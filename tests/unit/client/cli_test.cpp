// The command line: -c/--config PATH, help, and the exit statuses of its errors.

#include "cli.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::variant<client::cli::CommandLine, int> result;
    std::string out, err;
};

Outcome parse(std::vector<const char*> args) {
    args.insert(args.begin(), "client");
    std::ostringstream out, err;
    auto result = client::cli::parse(static_cast<int>(args.size()), args.data(), out, err);
    return {result, out.str(), err.str()};
}

TEST(CommandLine, ConfigOptionInEveryForm) {
    for (auto args : std::vector<std::vector<const char*>>{
             {"-c", "my.yml"}, {"--config", "my.yml"}, {"--config=my.yml"}, {"-cmy.yml"}}) {
        const auto outcome = parse(args);
        ASSERT_TRUE(std::holds_alternative<client::cli::CommandLine>(outcome.result)) << outcome.err;
        EXPECT_EQ(std::get<client::cli::CommandLine>(outcome.result).config, std::filesystem::path("my.yml"));
    }
    const auto none = parse({});
    ASSERT_TRUE(std::holds_alternative<client::cli::CommandLine>(none.result));
    EXPECT_FALSE(std::get<client::cli::CommandLine>(none.result).config);
}

TEST(CommandLine, ConfigPathNeedNotExistYet) {
    // Existence is checked by the configuration loader (exit status 1), not the parser.
    const auto outcome = parse({"-c", "/no/such/file.yml"});
    EXPECT_TRUE(std::holds_alternative<client::cli::CommandLine>(outcome.result));
}

TEST(CommandLine, HelpPrintsToStandardOutputAndExitsZero) {
    for (const char* flag : {"-h", "--help"}) {
        const auto outcome = parse({flag});
        ASSERT_TRUE(std::holds_alternative<int>(outcome.result));
        EXPECT_EQ(std::get<int>(outcome.result), 0);
        EXPECT_NE(outcome.out.find("--config"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.out.find("PATH"), std::string::npos) << outcome.out;
        EXPECT_TRUE(outcome.err.empty());
    }
}

TEST(CommandLine, ErrorsExitTwoWithAMessageOnStandardError) {
    for (auto args : std::vector<std::vector<const char*>>{
             {"--version"}, {"extra"}, {"-c"}, {"--config"}, {"-x"}, {"-c", "a", "-c", "b"}}) {
        const auto outcome = parse(args);
        ASSERT_TRUE(std::holds_alternative<int>(outcome.result)) << args[0];
        EXPECT_EQ(std::get<int>(outcome.result), 2) << args[0];
        EXPECT_FALSE(outcome.err.empty()) << args[0];
    }
}

}  // namespace
