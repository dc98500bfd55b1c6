#pragma once
// A headless client-shell app for the feedback, settings and focus tests: window, render and UI
// plugins, the game state machine, a theme with fifteen distinct colours and the lifetime rule.

#include <cstdint>
#include <engine/core/app.hpp>
#include <engine/core/asset.hpp>
#include <engine/core/observer.hpp>
#include <engine/core/state.hpp>
#include <engine/render/render_plugin.hpp>
#include <engine/ui/ui_plugin.hpp>
#include <engine/window/window.hpp>
#include <shared/lifetime.hpp>
#include <string>
#include <vector>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "assets/theme_assets.hpp"
#include "game_state.hpp"
#include "resources.hpp"

namespace shell2_test {

using client::assets::theme::Srgba;
using client::assets::theme::Theme;
using client::game_state::GameState;

// Fifteen colours that differ from each other (field i has red i/16).
inline Theme distinct_theme() {
    Theme theme;
    for (std::size_t i = 0; i < client::assets::theme::THEME_FIELD_COUNT; ++i)
        client::assets::theme::field(theme, i) = Srgba{static_cast<float>(i + 1) / 16.0f, 0.25f, 0.5f, 1.0f};
    return theme;
}

struct ShellApp {
    engine::App app;
    Theme theme = distinct_theme();

    explicit ShellApp(GameState initial = GameState::PreAuthentication) {
        engine::WindowPlugin window;
        window.primary_window.resolution.scale_factor_override = 1.0f;
        app.add_plugin(std::move(window));
        app.add_plugin(engine::RenderPlugin{});
        app.add_plugin(engine::ui::UiPlugin{});
        app.init_state(initial);
        app.add_plugin(shared::LifetimePlugin);
        app.insert_resource(theme);
        app.insert_resource(client::assets::font::FontAssets{});
        // The theme asset as the first loading pass leaves it (click-to-focus reads it).
        engine::add_assets<Theme>(app);
        auto handle = world().resource_mut<engine::Assets<Theme>>()->add(theme);
        app.insert_resource(client::assets::theme::ThemeAssets{handle});
    }

    engine::World& world() { return app.world(); }
    void frame(double secs = 1.0 / 60.0) { app.update_secs(secs); }
    void frames(int n, double secs = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) frame(secs);
    }
    GameState state() const { return app.world().resource<engine::State<GameState>>().current; }
    void go_to(GameState s) {
        engine::set_next_state(world(), s);
        frame();
    }

    // Every alive entity with the debug name.
    std::vector<engine::Entity> named(const std::string& name) {
        std::vector<engine::Entity> out;
        for (auto [e, n] : world().query<engine::Entity, const engine::Name>())
            if (n.value == name) out.push_back(e);
        return out;
    }
};

}  // namespace shell2_test

namespace shell2_test {

// A full-window row that centres its children.
inline engine::ui::Node centred_row() {
    engine::ui::Node n;
    n.width = engine::ui::percent(100);
    n.height = engine::ui::percent(100);
    n.justify_content = engine::ui::JustifyContent::Center;
    n.align_items = engine::ui::AlignItems::Center;
    return n;
}

}  // namespace shell2_test
