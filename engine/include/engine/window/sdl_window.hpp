#pragma once
// An SDL2 window with an OpenGL 3.3 core context (the platform side of the window plugin).

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "engine/core/entity.hpp"
#include "engine/window/surface.hpp"

struct SDL_Window;

namespace engine {

struct SdlWindowConfig {
    std::string title = "App";
    std::uint32_t width = 1280, height = 720;  // physical pixels
    bool resizable = true;
    bool visible = true;
};

class SdlWindow final : public Surface {
public:
    // Opens the window and makes its context current; fails with SDL's reason.
    static std::variant<std::unique_ptr<SdlWindow>, std::string> open(const SdlWindowConfig& config);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool has_gl_context() const override { return true; }
    void make_current() override;
    void swap_buffers() override;
    void drawable_size(std::uint32_t& width, std::uint32_t& height) override;

    SDL_Window* handle() const { return window_; }
    std::uint32_t id() const;
    void set_title(const std::string& title);
    void set_size(std::uint32_t width, std::uint32_t height);
    void set_resizable(bool on);
    // 0 windowed, 1 borderless fullscreen (desktop mode), 2 exclusive fullscreen on the
    // window's current display in its current video mode.
    bool set_fullscreen_mode(int mode);
    // Physical pixels per logical pixel as the platform reports it (drawable / window size).
    float platform_scale_factor() const;

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

// Resource (SDL backend): the platform window of the primary-window entity and the settings
// last applied to it.
struct PlatformWindow {
    std::shared_ptr<SdlWindow> window;
    Entity entity = Entity::null();
    std::string applied_title;
    std::uint8_t applied_mode = 0;  // WindowMode
    bool applied_resizable = true;
    std::uint32_t applied_width = 0, applied_height = 0;
    bool minimized = false;  // the window then reports a size of 0 x 0
};

}  // namespace engine
