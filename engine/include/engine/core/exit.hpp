#pragma once
// AppExit: a message that ends the run loop with an exit value.

namespace engine {

// Written as a message to end the application; App::run returns the first one written.
struct AppExit {
    int code = 0;

    // A successful exit (code 0).
    static constexpr AppExit success() { return AppExit{0}; }
    // A failed exit with a non-zero code.
    static constexpr AppExit error(int code = 1) { return AppExit{code == 0 ? 1 : code}; }
    constexpr bool is_success() const { return code == 0; }
    friend constexpr bool operator==(AppExit, AppExit) = default;
};

}  // namespace engine
