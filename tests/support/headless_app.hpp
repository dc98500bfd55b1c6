#pragma once
// A headless app with the window (headless backend) and render plugins.

#include <memory>

#include "engine/core/app.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/window/window.hpp"

namespace test {

inline std::unique_ptr<engine::App> make_app(std::uint32_t width = 1280, std::uint32_t height = 720) {
    auto app = std::make_unique<engine::App>();
    engine::WindowPlugin wp;
    wp.primary_window.resolution.physical_width = width;
    wp.primary_window.resolution.physical_height = height;
    app->add_plugin(std::move(wp));
    app->add_plugin(engine::RenderPlugin{});
    return app;
}

}  // namespace test
