#include "ecs/camera.hpp"

#include <engine/core/commands.hpp>
#include <engine/core/name.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/ui_draw.hpp>
#include <engine/render/visibility.hpp>

#include "ui/mod.hpp"

namespace client::ecs::camera {

void spawn_ui_camera(engine::SystemContext& cx) {
    engine::Camera camera;
    camera.order = 2;
    camera.msaa_samples = 4;
    cx.commands().spawn(engine::Camera2d{}, camera, engine::OrthographicProjection{},
                        engine::RenderLayers::layer(ui::UI_LAYER), engine::Name{"UI Camera"}, UiCamera{},
                        engine::IsDefaultUiCamera{});
}

}  // namespace client::ecs::camera
