#include "ui/mod.hpp"

#include "ui/mouse.hpp"

namespace client::ui {

LabelStyle centred_style(const engine::Handle<engine::Font>& font, float size, const assets::theme::Srgba& color) {
  LabelStyle style;
  style.font.font = font;
  style.font.font_size = size;
  style.font.weight = 400;
  style.color = color.to_color();
  style.layout.justify = engine::JustifyText::Center;
  style.layout.line_break = engine::LineBreak::WordBoundary;
  return style;
}

engine::EntityCommands& with_hover_color_and_focus_click(engine::EntityCommands& widget) {
  widget.observe<engine::ui::PointerOver>(hover_over);
  widget.observe<engine::ui::PointerOut>(hover_out);
  widget.observe<engine::ui::PointerClick>(mouse::acquire_focus_on_click);
  return widget;
}

void hover_over(engine::On<engine::ui::PointerOver>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const engine::Entity e = event.entity();
  if (!world.has<HoverEffect>(e)) return;
  const auto* theme = world.get_resource<assets::theme::Theme>();
  if (theme == nullptr) return;
  if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) {
    background.set_if_neq({theme->hover_background_color.to_color()});
  }
}

void hover_out(engine::On<engine::ui::PointerOut>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const engine::Entity e = event.entity();
  const auto* effect = world.get<HoverEffect>(e);
  if (effect == nullptr) return;
  const engine::Color resting = effect->color;
  if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) background.set_if_neq({resting});
}

void button_pressed(engine::On<engine::ui::PointerPress>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const engine::Entity e = event.entity();
  const auto* theme = world.get_resource<assets::theme::Theme>();
  if (!world.has<engine::ui::Button>(e) || theme == nullptr) return;
  if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) {
    background.set_if_neq({theme->button_pressed_color.to_color()});
  }
}

void button_released(engine::On<engine::ui::PointerRelease>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const engine::Entity e = event.entity();
  if (!world.has<engine::ui::Button>(e)) return;
  if (auto background = world.get_mut<engine::ui::BackgroundColor>(e)) background.set_if_neq({engine::Color::none()});
}

}  // namespace client::ui
