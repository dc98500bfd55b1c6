#pragma once
// Internal checks: conditions the client cannot continue from.

#include <string_view>

namespace client {

// Exit status of a failed internal check.
inline constexpr int FATAL_EXIT_STATUS = 101;

// Writes `message` and a line feed to standard error and ends the process with status 101.
[[noreturn]] void fatal(std::string_view message);

}  // namespace client
