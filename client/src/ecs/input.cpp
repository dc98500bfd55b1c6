#include "ecs/input.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <engine/core/asset.hpp>
#include <engine/core/log.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/window.hpp>

#include "assets/audio.hpp"
#include "assets/theme.hpp"
#include "assets/theme_assets.hpp"
#include "fatal.hpp"
#include "resources.hpp"
#include "sound.hpp"

namespace client {

namespace {

using engine::KeyCode;
using resources::FocusElement;

assets::theme::Srgba to_srgba(const engine::Color& color) {
  const auto s = color.to_srgb();
  return {s[0], s[1], s[2], s[3]};
}

bool is_focusable(const engine::World& world, engine::Entity e) {
  return world.has<engine::ui::BorderColor>(e) && world.has<ui::FocusOrder>(e);
}

void play_click(engine::SystemContext& cx) {
  if (const auto* audio = cx.get_resource<assets::audio::AudioAssets>()) play_sound(cx.commands(), audio->click, 1.0f);
}

// Restores the border of the widget named by FocusElement, when it still has a border colour.
void restore_focused_border(engine::World& world) {
  const auto* focus = world.get_resource<FocusElement>();
  if (!focus) return;
  const engine::Entity previous = focus->entity;
  if (!is_focusable(world, previous)) return;
  world.set_if_neq(previous, engine::ui::BorderColor::all(focus->border_color.to_color()));
}

// Gives `target` the focus: click sound, FocusElement with its current border, border in focus_color.
void focus_widget(engine::SystemContext& cx, engine::Entity target, const assets::theme::Srgba& focus_color) {
  auto& world = cx.world();
  const auto* border = world.get<engine::ui::BorderColor>(target);
  if (!border) return;
  play_click(cx);
  world.insert_resource(FocusElement{target, to_srgba(border->left)});
  world.set_if_neq(target, engine::ui::BorderColor::all(focus_color.to_color()));
}

// The focusable widgets sorted by FocusOrder (stable: equal orders keep the world's order).
std::vector<engine::Entity> focus_list(engine::SystemContext& cx) {
  std::vector<std::pair<engine::Entity, std::uint8_t>> entries;
  for (auto [entity, order] : cx.query<engine::Entity, const ui::FocusOrder>(engine::With<engine::ui::BorderColor>{}))
    entries.emplace_back(entity, order.value);
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<engine::Entity> out;
  out.reserve(entries.size());
  for (const auto& [entity, order] : entries) out.push_back(entity);
  return out;
}

}  // namespace

namespace ui::mouse {

void acquire_focus_on_click(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
  auto& world = cx.world();
  const assets::theme::Theme* theme = nullptr;
  if (const auto* handles = world.get_resource<assets::theme::ThemeAssets>())
    if (const auto* store = world.get_resource<engine::Assets<assets::theme::Theme>>()) theme = store->get(handles->theme);
  if (!theme) fatal("Missing default theme");

  const engine::Entity clicked = event.entity();
  const auto* focus = world.get_resource<FocusElement>();
  if (focus && focus->entity == clicked) return;
  restore_focused_border(world);
  if (!is_focusable(world, clicked)) return;
  const assets::theme::Srgba focus_color = theme->focus_color;
  focus_widget(cx, clicked, focus_color);
}

}  // namespace ui::mouse

namespace ecs::input {

namespace {

struct Modifiers {
  bool alt = false, shift = false, ctrl = false, alt_left = false, alt_right = false;
};

Modifiers modifiers(const engine::ButtonInput<KeyCode>& keys) {
  Modifiers m;
  m.alt_left = keys.pressed(KeyCode::AltLeft);
  m.alt_right = keys.pressed(KeyCode::AltRight);
  m.alt = m.alt_left || m.alt_right;
  m.shift = keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight});
  m.ctrl = keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight});
  return m;
}

enum class Move { Forward, Backward };

void move_focus(engine::SystemContext& cx, const std::vector<engine::Entity>& list, Move direction) {
  if (list.empty()) return;
  std::optional<std::size_t> current;
  if (const auto* focus = cx.get_resource<FocusElement>()) {
    auto it = std::find(list.begin(), list.end(), focus->entity);
    if (it != list.end()) current = static_cast<std::size_t>(it - list.begin());
  }
  std::size_t target = 0;
  if (direction == Move::Forward) {
    target = current && *current + 1 < list.size() ? *current + 1 : 0;
  } else {
    target = current && *current > 0 ? *current - 1 : list.size() - 1;
  }
  const auto* theme = cx.get_resource<assets::theme::Theme>();
  if (!theme) return;
  const assets::theme::Srgba focus_color = theme->focus_color;
  restore_focused_border(cx.world());
  focus_widget(cx, list[target], focus_color);
}

void deliver(engine::SystemContext& cx, const std::map<KeyCode, std::optional<std::string>>& texts,
             const std::vector<KeyCode>& just_pressed, const Modifiers& m) {
  const auto* focus = cx.get_resource<FocusElement>();
  if (!focus) {
    engine::log::debug("No focus element");
    return;
  }
  const engine::Entity target = focus->entity;
  for (KeyCode key : just_pressed) {
    ui::KeyEvent event{target, key, std::nullopt, m.alt, m.shift, m.ctrl};
    if (auto it = texts.find(key); it != texts.end()) event.text = it->second;
    engine::trigger(cx.world(), target, std::move(event));
  }
}

}  // namespace

void handle_keyinput(engine::SystemContext& cx) {
  // Step 1: the text each key press of this frame produced (a later press of a key replaces it).
  std::map<KeyCode, std::optional<std::string>> texts;
  for (const engine::KeyboardInput& input : cx.read<engine::KeyboardInput>()) {
    if (input.state != engine::ButtonState::Pressed) continue;
    texts[input.key_code] = input.text;
  }
  const auto* keys = cx.get_resource<engine::ButtonInput<KeyCode>>();
  if (!keys) return;
  const Modifiers m = modifiers(*keys);
  const std::vector<KeyCode> just_pressed = keys->get_just_pressed();
  const std::vector<engine::Entity> list = focus_list(cx);

  if (m.shift) {
    if (!m.ctrl && !m.alt && keys->just_pressed(KeyCode::Tab)) return move_focus(cx, list, Move::Backward);
  } else if (m.ctrl) {
    if (!m.alt && keys->just_pressed(KeyCode::KeyQ)) return cx.exit(engine::AppExit::success());
  } else if (!m.alt && keys->just_pressed(KeyCode::Tab)) {
    return move_focus(cx, list, Move::Forward);
  }
  deliver(cx, texts, just_pressed, m);
}

void handle_default_buttons(engine::SystemContext& cx) {
  const auto* keys = cx.get_resource<engine::ButtonInput<KeyCode>>();
  if (!keys) return;
  const Modifiers m = modifiers(*keys);
  if (m.shift || m.ctrl || m.alt) return;
  if (!keys->just_pressed(KeyCode::Enter)) return;
  if (const auto* focus = cx.get_resource<FocusElement>())
    if (cx.world().has<engine::ui::Button>(focus->entity)) return;
  for (engine::Entity target : cx.query<engine::Entity>(engine::With<ui::ActivateOnEnter>{}).entities())
    engine::trigger(cx.world(), target, ui::KeyEvent{target, KeyCode::Enter, std::nullopt, false, false, false});
}

void handle_windowmode(engine::SystemContext& cx) {
  const auto* keys = cx.get_resource<engine::ButtonInput<KeyCode>>();
  if (!keys) return;
  const Modifiers m = modifiers(*keys);
  if (!keys->just_pressed(KeyCode::Enter) || !m.alt || m.shift || m.ctrl) return;
  auto windows = cx.query<engine::Mut<engine::Window>>();
  auto single = windows.single();
  if (!single) return;
  auto window = std::get<0>(*single);
  if (window.read().mode == engine::WindowMode::Fullscreen) {
    window->mode = engine::WindowMode::Windowed;
    window->resizable = true;
  } else {
    window->mode = engine::WindowMode::Fullscreen;
    window->resizable = false;
  }
}

void InputPlugin::build(engine::App& app) {
  const engine::Condition keyboard_changed(
      [](engine::SystemContext& cx) { return engine::keyboard_changed(cx.world()); }, "keyboard_changed");
  app.add_system(engine::Phase::Update, handle_keyinput, "handle_keyinput")
      .run_if(engine::resource_exists<assets::audio::AudioAssets>())
      .run_if(keyboard_changed);
  app.add_system(engine::Phase::Update, handle_default_buttons, "handle_default_buttons").run_if(keyboard_changed);
  app.add_system(engine::Phase::Update, handle_windowmode, "handle_windowmode");
}

}  // namespace ecs::input

}  // namespace client
