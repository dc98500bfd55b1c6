#include "fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace client {

void fatal(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::fflush(stdout);
    // Worker threads (assets, audio, network) may still run: skip static destructors.
    std::_Exit(FATAL_EXIT_STATUS);
}

}  // namespace client
