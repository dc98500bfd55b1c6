#pragma once
// The drawing surface the window offers the renderer: an OpenGL 3.3 core drawable, or the null
// surface of a headless window, which has nothing to draw on.

#include <cstdint>
#include <memory>

namespace engine {

class Surface {
public:
    virtual ~Surface() = default;
    // Whether the surface has a GL context to draw with (the null surface has none).
    virtual bool has_gl_context() const = 0;
    // Makes the surface's context current on this thread.
    virtual void make_current() = 0;
    // Shows what was drawn since the last swap.
    virtual void swap_buffers() = 0;
    // Drawable size in physical pixels.
    virtual void drawable_size(std::uint32_t& width, std::uint32_t& height) = 0;
};

// The surface of a window without a platform window: no context, nothing shown, size 0 x 0.
class NullSurface final : public Surface {
public:
    bool has_gl_context() const override { return false; }
    void make_current() override {}
    void swap_buffers() override {}
    void drawable_size(std::uint32_t& width, std::uint32_t& height) override { width = height = 0; }
};

// Resource: the primary window's surface, inserted by the window plugin once its backend has opened
// the window (absent when the platform window could not be opened).
struct WindowSurface {
    std::shared_ptr<Surface> surface;
};

}  // namespace engine
