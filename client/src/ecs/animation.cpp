#include "ecs/animation.hpp"

#include <engine/core/query.hpp>
#include <engine/core/time.hpp>
#include <engine/render/sprite.hpp>
#include <model/model.hpp>

namespace client::ecs::animation {

void animate_sprite(engine::SystemContext& cx) {
    const auto delta = cx.resource<engine::Time<>>().delta();
    for (auto [e, animation, sprite] :
         cx.query<engine::Entity, engine::Mut<Animation>, engine::Mut<engine::Sprite>>()) {
        Animation& a = animation.get();
        a.timer.tick(delta);
        if (!a.timer.just_finished()) continue;
        if (sprite.read().texture_atlas.layout) {
            if (a.current < a.last) {
                ++a.current;
            } else if (a.looping) {
                a.current = a.first;
            }
            sprite->texture_atlas.index = static_cast<std::size_t>(a.current);
        }
        if (!a.looping && a.current >= a.last) {
            cx.commands().entity(e).insert(model::RemainingLifetime{model::Duration{}});
        }
    }
}

void AnimationPlugin(engine::App& app) {
    app.add_system<animate_sprite>(engine::Phase::Update);
}

}  // namespace client::ecs::animation
