#include "engine/window/sdl_window.hpp"

#include <SDL.h>

namespace engine {

std::variant<std::unique_ptr<SdlWindow>, std::string> SdlWindow::open(const SdlWindowConfig& config) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("SDL video init failed: ") + SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  static_cast<int>(config.width), static_cast<int>(config.height), flags);
    if (w->window_ == nullptr) {
        std::string err = std::string("cannot create window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return err;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (w->context_ == nullptr) return std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The configured size is physical: on a high-density display shrink the logical size to match.
    const float scale = w->platform_scale_factor();
    if (scale > 1.0f) w->set_size(config.width, config.height);
    SDL_GL_SetSwapInterval(0);
    return w;
}

SdlWindow::~SdlWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(context_);
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void SdlWindow::make_current() {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}
void SdlWindow::swap_buffers() {
    SDL_GL_SwapWindow(window_);
}
void SdlWindow::drawable_size(std::uint32_t& width, std::uint32_t& height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width = static_cast<std::uint32_t>(std::max(w, 0));
    height = static_cast<std::uint32_t>(std::max(h, 0));
}
std::uint32_t SdlWindow::id() const {
    return SDL_GetWindowID(window_);
}
void SdlWindow::set_title(const std::string& title) {
    SDL_SetWindowTitle(window_, title.c_str());
}
void SdlWindow::set_size(std::uint32_t width, std::uint32_t height) {
    // SDL takes logical sizes; convert from physical.
    const float f = platform_scale_factor();
    SDL_SetWindowSize(window_, static_cast<int>(static_cast<float>(width) / f),
                      static_cast<int>(static_cast<float>(height) / f));
}
void SdlWindow::set_resizable(bool on) {
    SDL_SetWindowResizable(window_, on ? SDL_TRUE : SDL_FALSE);
}
bool SdlWindow::set_fullscreen_mode(int mode) {
    if (mode == 2) {
        // Keep the display's current video mode.
        SDL_DisplayMode dm;
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &dm) == 0) SDL_SetWindowDisplayMode(window_, &dm);
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }
    return SDL_SetWindowFullscreen(window_, mode == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}
float SdlWindow::platform_scale_factor() const {
    int lw = 0, lh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &lw, &lh);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    return lw > 0 && pw > 0 ? static_cast<float>(pw) / static_cast<float>(lw) : 1.0f;
}

}  // namespace engine
