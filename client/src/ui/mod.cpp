#include "ui/mod.hpp"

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

}  // namespace client::ui
