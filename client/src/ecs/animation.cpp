#include "ecs/animation.hpp"

#include <engine/core/time.hpp>
#include <engine/render/sprite.hpp>
#include <model/model.hpp>

namespace client::ecs::animation {

void animate_sprite(engine::SystemContext& cx) {
  const auto delta = cx.resource<engine::Time<>>().delta();
  auto commands = cx.commands();
  for (auto [entity, animation, sprite] : cx.query<engine::Entity, engine::Mut<Animation>, engine::Mut<engine::Sprite>>()) {
    animation->timer.tick(delta);
    if (!animation.read().timer.just_finished()) continue;
    auto& anim = animation.bypass_change_detection();
    if (sprite.read().texture_atlas.layout) {
      if (anim.current < anim.last) {
        ++anim.current;
      } else if (anim.looping) {
        anim.current = anim.first;
      }
      sprite->texture_atlas.index = static_cast<std::size_t>(anim.current);
    }
    if (!anim.looping && anim.current >= anim.last) {
      commands.entity(entity).insert(model::RemainingLifetime{model::Duration{}});
    }
  }
}

void AnimationPlugin::build(engine::App& app) {
  app.add_system(engine::Phase::Update, animate_sprite, "animate_sprite");
}

}  // namespace client::ecs::animation
