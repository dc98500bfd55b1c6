#pragma once
// The command line of the "client" executable: -c/--config PATH and help.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <variant>

namespace client::cli {

// Exit status of a command-line error.
inline constexpr int USAGE_EXIT_STATUS = 2;

struct CommandLine {
    std::optional<std::filesystem::path> config;  // an additional YAML configuration file
};

// The parsed options, or the status the process must exit with: 0 after printing help to
// `out`, 2 after printing the parser's message to `err`.
std::variant<CommandLine, int> parse(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace client::cli
