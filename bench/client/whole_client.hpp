#pragma once
// What the whole-process client benches share: every texture of the pack on screen, and this process's
// resident memory.

#include <engine/core/commands.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <fstream>
#include <string>

#include "assets/texture.hpp"
#include "ui/mod.hpp"

namespace bench_client {

// One small sprite per texture of the pack, on the user-interface layer the client's camera draws.
inline void spawn_every_texture(engine::World& world) {
    const auto& textures = world.resource<client::assets::texture::TextureAssets>();
    engine::Commands commands(world);
    float x = -600.0f;
    for (const auto& file : client::assets::texture::TextureAssets::files()) {
        engine::Sprite sprite = engine::Sprite::from_image(textures.*file.member);
        sprite.custom_size = engine::Vec2{16, 16};
        commands.spawn(sprite, engine::Transform::from_xyz(x, 0, 0), engine::RenderLayers::layer(client::ui::UI_LAYER));
        x += 20.0f;
    }
    world.flush_commands();
}

// "VmRSS ... VmHWM ..." of this process, in kB.
inline std::string resident_memory() {
    std::ifstream status("/proc/self/status");
    std::string line, out;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0 || line.rfind("VmHWM:", 0) == 0) out += line + " ";
    }
    return out;
}

}  // namespace bench_client
