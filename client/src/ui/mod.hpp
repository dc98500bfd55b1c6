#pragma once
// The themed widget kit: builders that return component bundles (std::tuple) for the caller to
// spawn, usually under its screen root.

#include <string>
#include <tuple>
#include <utility>

#include <engine/core/commands.hpp>
#include <engine/core/name.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "assets/theme.hpp"

namespace client::ui {

// Render layer of every screen-overlay node (drawn by the UI camera).
inline constexpr unsigned UI_LAYER = 2;

// Marker of kit labels.
struct Label {};

// The font, colour and layout a label copies.
struct LabelStyle {
  engine::ui::TextFont font;
  engine::Color color = engine::Color::white();
  engine::ui::TextBlock layout{};
};

// A label style: `font` at `size` px, weight 400, `color`, centred, wrapping at word boundaries.
LabelStyle centred_style(const engine::Handle<engine::Font>& font, float size, const assets::theme::Srgba& color);

// Full-size transparent layout node with the given direction, children centred on both axes.
inline auto ui_layout(engine::ui::FlexDirection direction) {
  engine::ui::Node node;
  node.width = engine::ui::percent(100);
  node.height = engine::ui::percent(100);
  node.flex_direction = direction;
  node.justify_content = engine::ui::JustifyContent::Center;
  node.align_items = engine::ui::AlignItems::Center;
  return std::make_tuple(node, engine::ui::BackgroundColor{engine::Color::none()}, engine::Name{"UI layout"},
                         engine::RenderLayers::layer(UI_LAYER));
}

// A text with the style's font, colour and layout.
inline auto label(std::string text, const LabelStyle& style) {
  return std::make_tuple(engine::ui::Node{}, engine::ui::Text{std::move(text)}, style.font, style.layout,
                         engine::ui::TextColor{style.color}, Label{}, engine::Name{"Label"},
                         engine::RenderLayers::layer(UI_LAYER));
}

// Spawns a bundle plus extra components.
template <class... B, class... Extra>
engine::EntityCommands spawn_bundle(engine::Commands commands, std::tuple<B...> bundle, Extra&&... extra) {
  return std::apply(
      [&](auto&&... parts) { return commands.spawn(std::move(parts)..., std::forward<Extra>(extra)...); },
      std::move(bundle));
}

// Spawns a bundle plus extra components as a child of `parent`.
template <class... B, class... Extra>
engine::EntityCommands spawn_child(engine::Commands commands, engine::Entity parent, std::tuple<B...> bundle,
                                   Extra&&... extra) {
  auto child = spawn_bundle(commands, std::move(bundle), std::forward<Extra>(extra)...);
  child.set_parent(parent);
  return child;
}

}  // namespace client::ui
