#pragma once
// A whole client, headless (no window, null audio), in a fresh HOME with the given environment.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <engine/assets/asset_server.hpp>
#include <engine/core/app.hpp>
#include <engine/core/state.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/window.hpp>
#include <filesystem>
#include <memory>
#include <string>

#include "game_state.hpp"
#include "lib.hpp"
#include "support/temp_dir.hpp"
#include "support/wait.hpp"

namespace client_test {

extern "C" char** environ;

class HeadlessClient {
public:
    HeadlessClient() {
        std::vector<std::string> names;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            std::string lower = entry.substr(0, entry.find('='));
            for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.rfind("kelva", 0) == 0) names.push_back(entry.substr(0, entry.find('=')));
        }
        for (const auto& n : names) ::unsetenv(n.c_str());
        ::setenv("HOME", (home.path() / "home").c_str(), 1);
    }

    // Builds the client with the current environment; false on a configuration error.
    bool start(const std::optional<std::filesystem::path>& config = std::nullopt) {
        client::Backends backends;
        backends.window = engine::headless_window_backend();
        backends.audio = engine::AudioPlugin::Device::Null;
        auto built = client::build_app(config, backends);
        if (!std::holds_alternative<std::unique_ptr<engine::App>>(built)) return false;
        app = std::move(std::get<std::unique_ptr<engine::App>>(built));
        return true;
    }

    client::game_state::GameState state() const {
        return app->world().resource<engine::State<client::game_state::GameState>>().current;
    }

    // Steps 1/60 s frames (giving the loader threads real time between them) until `done` holds;
    // false when the budget runs out or the app asks to exit first.
    template <class Done>
    bool run_until(Done&& done, std::chrono::milliseconds budget = std::chrono::seconds(60)) {
        bool reached = false;
        test_support::wait_until(
            [&] {
                if (done()) return reached = true;
                if (app->exit_requested()) return true;
                app->update_secs(1.0 / 60.0);
                return false;
            },
            budget, std::chrono::milliseconds(2));
        return reached;
    }

    // Steps frames until `state` is reached.
    bool run_until_state(client::game_state::GameState target,
                         std::chrono::milliseconds budget = std::chrono::seconds(60)) {
        return run_until([&] { return state() == target; }, budget);
    }

    // Whether the asset server has no load in flight or waiting to be stored: whatever a screen
    // waits for has been loaded or has failed.
    bool loads_settled() const { return app->world().resource<engine::AssetServer>().pending() == 0; }

    // Steps `n` frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->update_secs(1.0 / 60.0);
    }

    // The centre of a laid-out node in physical pixels.
    engine::Vec2 center(engine::Entity e) {
        const auto* node = app->world().get<engine::ui::ComputedNode>(e);
        EXPECT_NE(node, nullptr);
        return node ? node->center() : engine::Vec2{};
    }

    // Moves the pointer to `at`, presses and releases the left button (one frame each).
    void click_at(engine::Vec2 at) {
        engine::inject_cursor(app->world(), at);
        frames(1);
        engine::inject_mouse_button(app->world(), engine::MouseButton::Left, engine::ButtonState::Pressed);
        frames(1);
        engine::inject_mouse_button(app->world(), engine::MouseButton::Left, engine::ButtonState::Released);
        frames(1);
    }
    void click(engine::Entity e) { click_at(center(e)); }

    // Presses and releases a key (with its text) in one frame, then steps one more.
    void key(engine::KeyCode code, std::optional<std::string> text = std::nullopt) {
        engine::inject_key(app->world(), code, engine::ButtonState::Pressed, std::move(text));
        frames(1);
        engine::inject_key(app->world(), code, engine::ButtonState::Released);
        frames(1);
    }

    test_support::TempDir home;
    std::unique_ptr<engine::App> app;
};

}  // namespace client_test
