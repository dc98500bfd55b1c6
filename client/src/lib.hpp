#pragma once
// The client's start-up: the executable's entry, the application assembly, the effect player.

#include <engine/audio/audio.hpp>
#include <engine/core/app.hpp>
#include <engine/window/window.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "config_error.hpp"

namespace client {

// Which platform backends the application uses (tests run headless with the null audio device).
struct Backends {
    std::shared_ptr<engine::WindowBackend> window = engine::sdl_window_backend();
    engine::AudioPlugin::Device audio = engine::AudioPlugin::Device::Sdl;
};

// Loads the configuration and assembles the application; a ConfigError instead when the
// configuration cannot be used (no application is made then).
std::variant<std::unique_ptr<engine::App>, ConfigError> build_app(const std::optional<std::filesystem::path>& config,
                                                                  const Backends& backends = {});

// Builds the application and runs it until its window closes or an exit is requested.
std::variant<engine::AppExit, ConfigError> run(const std::optional<std::filesystem::path>& config,
                                               const Backends& backends = {});

// The executable's entry: ".env", the command line, run; returns the process exit status.
int main_entry(int argc, const char* const* argv);

}  // namespace client
