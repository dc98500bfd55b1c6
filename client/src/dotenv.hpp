#pragma once
// The ".env" file: NAME=VALUE lines loaded into the process environment at start.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace client::dotenv {

// Largest ".env" file that is read; a bigger one is ignored.
inline constexpr std::size_t MAX_FILE_SIZE = 1 << 20;

// The assignments of a ".env" text in file order. Lines may start with "export "; blank lines
// and '#' comments are skipped; values may be bare (a " #" starts a comment), in single quotes
// (literal) or in double quotes (\n \r \t \" \\ \$ escapes). A line that breaks these rules,
// has a name outside [A-Za-z_][A-Za-z0-9_.]* or a value with a NUL byte is skipped.
std::vector<std::pair<std::string, std::string>> parse(std::string_view text);

// The first regular file named ".env" in `start` or one of its parents.
std::optional<std::filesystem::path> find(const std::filesystem::path& start);

// Finds ".env" from the working directory up and sets each variable that is not set already.
// Every failure (no file, unreadable, too big, bad lines) is ignored.
void load();

}  // namespace client::dotenv
