// The client's start-up as a whole process: the client library started as the executable starts
// it (".env", the configuration, the application), run until the pre-login screen has been
// drawn and presented once, then ended at once (the tear-down is not part of the start-up).
// Time it from outside over several runs, from the worktree (the default asset path is
// ./assets), with SDL_VIDEODRIVER=offscreen for a machine without a display; the printed line
// gives the resident memory at that frame and at its peak.

#include <cstdio>
#include <cstdlib>
#include <engine/core/state.hpp>
#include <engine/render/render_plugin.hpp>
#include <fstream>
#include <string>

#include "dotenv.hpp"
#include "game_state.hpp"
#include "lib.hpp"

namespace {

using client::game_state::GameState;

// Frames drawn so far.
struct FrameCount {
    int value = 0;
};

// Counts the frame; ends the run once a frame of the pre-login screen has been drawn.
void exit_after_first_pre_login_frame(engine::SystemContext& cx) {
    ++cx.world().resource_mut<FrameCount>()->value;
    if (cx.world().resource<engine::State<GameState>>().current == GameState::PreAuthentication) {
        cx.exit(engine::AppExit::success());
    }
}

// "VmRSS ... VmHWM ..." of this process, in kB.
std::string resident_memory() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) out += line + " ";
    }
    return out;
}

}  // namespace

int main() {
    client::dotenv::load();
    auto built = client::build_app(std::nullopt);
    if (auto* error = std::get_if<client::ConfigError>(&built)) {
        std::fprintf(stderr, "Error: %s\n", error->debug_string().c_str());
        return 1;
    }
    auto& app = *std::get<std::unique_ptr<engine::App>>(built);
    app.insert_resource(FrameCount{});
    app.add_system<exit_after_first_pre_login_frame>(engine::Phase::Last).after(engine::render_frame);
    const auto exit = app.run();
    std::printf("first pre-login frame drawn after %d frames; %s\n", app.world().resource<FrameCount>().value,
                resident_memory().c_str());
    std::fflush(stdout);
    std::_Exit(exit.code);
}
