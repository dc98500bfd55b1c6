// The client's start-up as a whole process: the client library started as the executable starts
// it (".env", the configuration, the application), run until the pre-login screen has been
// drawn and presented once, then ended at once (the tear-down is not part of the start-up).
// Time it from outside over several runs, from the worktree (the default asset path is
// ./assets), with SDL_VIDEODRIVER=offscreen for a machine without a display; the printed line
// gives the resident memory at that frame and at its peak.
//
// With the argument "all-textures" it then draws every texture of the pack once, small, on a
// further frame before it ends: the memory of a game in which every image has been on screen.

#include <cstdio>
#include <cstdlib>
#include <engine/core/state.hpp>
#include <engine/render/render_plugin.hpp>
#include <string>

#include "dotenv.hpp"
#include "game_state.hpp"
#include "lib.hpp"
#include "whole_client.hpp"

namespace {

using client::game_state::GameState;

// Frames drawn so far, and whether every texture is to be drawn before the end.
struct FrameCount {
    int value = 0;
    bool all_textures = false;
    int textures_from = 0;  // the frame that spawned the texture sprites
};

// Counts the frame; ends the run once a frame of the pre-login screen has been drawn (and, with
// every texture asked for, once a further frame has drawn them all).
void exit_after_first_pre_login_frame(engine::SystemContext& cx) {
    auto& world = cx.world();
    auto& count = world.resource_mut<FrameCount>().bypass_change_detection();
    ++count.value;
    if (world.resource<engine::State<GameState>>().current != GameState::PreAuthentication) return;
    if (!count.all_textures || (count.textures_from != 0 && count.value > count.textures_from + 1)) {
        cx.exit(engine::AppExit::success());
    } else if (count.textures_from == 0) {
        bench_client::spawn_every_texture(world);
        count.textures_from = count.value;
    }
}

}  // namespace

int main(int argc, char** argv) {
    client::dotenv::load();
    auto built = client::build_app(std::nullopt);
    if (auto* error = std::get_if<client::ConfigError>(&built)) {
        std::fprintf(stderr, "Error: %s\n", error->debug_string().c_str());
        return 1;
    }
    auto& app = *std::get<std::unique_ptr<engine::App>>(built);
    app.insert_resource(FrameCount{.all_textures = argc > 1 && std::string(argv[1]) == "all-textures"});
    app.add_system<exit_after_first_pre_login_frame>(engine::Phase::Last).after(engine::render_frame);
    const auto exit = app.run();
    std::printf("first pre-login frame drawn after %d frames; %s\n", app.world().resource<FrameCount>().value,
                bench_client::resident_memory().c_str());
    std::fflush(stdout);
    std::_Exit(exit.code);
}
