#pragma once
// The OpenGL 3.3 core backend and the null backend.

#include <memory>
#include <string>
#include <variant>

#include "engine/render/render_frame.hpp"
#include "engine/window/surface.hpp"

namespace engine {

// Creates the GL backend on a surface with a GL context (shared: the backend keeps it alive for its GL cleanup);
// fails with a reason when the context lacks GL 3.3 or a shader does not compile.
std::variant<std::unique_ptr<RenderBackend>, std::string> make_gl_backend(std::shared_ptr<Surface> surface);

// A backend that draws nothing; it keeps the last frame's statistics for tests.
class NullBackend final : public RenderBackend {
public:
    struct Stats {
        std::size_t passes = 0, world_vertices = 0, world_batches = 0, ui_vertices = 0, ui_batches = 0;
    };
    void render(const RenderFrame& frame) override;
    std::optional<std::vector<std::uint8_t>> read_window_pixels(std::uint32_t&, std::uint32_t&) override {
        return std::nullopt;
    }
    bool draws() const override { return false; }
    const Stats& last_stats() const { return stats_; }
    std::size_t frames() const { return frames_; }

private:
    Stats stats_;
    std::size_t frames_ = 0;
};

}  // namespace engine
