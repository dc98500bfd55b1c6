#include "ecs/input.hpp"

#include <algorithm>
#include <engine/core/log.hpp>
#include <engine/core/observer.hpp>
#include <engine/core/query.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/input.hpp>
#include <engine/window/window.hpp>
#include <map>
#include <optional>
#include <vector>

#include "assets/audio.hpp"
#include "assets/theme.hpp"
#include "resources.hpp"
#include "ui/mod.hpp"

namespace client::ecs::input {

using engine::KeyCode;
using engine::ui::BorderColor;
using resources::FocusElement;

namespace {

struct Modifiers {
    bool alt, shift, ctrl;
};

Modifiers modifiers(const engine::ButtonInput<KeyCode>& keys) {
    return {keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight}),
            keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}),
            keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight})};
}

}  // namespace

void handle_keyinput(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* keys_resource = world.get_resource<engine::ButtonInput<KeyCode>>();
    if (keys_resource == nullptr) return;
    const auto& keys = *keys_resource;

    // The text each press of this frame produced; a later press of a key replaces an earlier one.
    std::map<KeyCode, std::optional<std::string>> texts;
    for (const engine::KeyboardInput& input : cx.read<engine::KeyboardInput>()) {
        if (input.state != engine::ButtonState::Pressed) continue;
        texts[input.key_code] = input.text;
    }

    const Modifiers mods = modifiers(keys);

    std::vector<std::pair<engine::Entity, std::uint8_t>> focusable;
    for (auto [e, border, order] : cx.query<engine::Entity, const BorderColor, const ui::FocusOrder>()) {
        focusable.emplace_back(e, order.value);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });

    enum class Action { Forward, Backward, Deliver };
    Action action = Action::Deliver;
    if (mods.shift) {
        if (!mods.ctrl && !mods.alt && keys.just_pressed(KeyCode::Tab)) action = Action::Backward;
    } else if (mods.ctrl) {
        if (!mods.alt && keys.just_pressed(KeyCode::KeyQ)) {
            cx.exit(engine::AppExit::success());
            return;
        }
    } else if (!mods.alt && keys.just_pressed(KeyCode::Tab)) {
        action = Action::Forward;
    }

    const FocusElement* focus = world.get_resource<FocusElement>();
    if (action != Action::Deliver) {
        if (focusable.empty()) return;
        std::optional<std::size_t> at;
        if (focus) {
            for (std::size_t i = 0; i < focusable.size(); ++i) {
                if (focusable[i].first == focus->entity) at = i;
            }
        }
        std::size_t target = 0;
        if (action == Action::Forward) {
            target = (!at || *at + 1 == focusable.size()) ? 0 : *at + 1;
        } else {
            target = (!at || *at == 0) ? focusable.size() - 1 : *at - 1;
        }
        const auto* theme = world.get_resource<assets::theme::Theme>();
        const engine::Color focus_color = theme ? theme->focus_color.to_color() : engine::Color::white();
        ui::move_focus(world, focusable[target].first, focus_color);
        return;
    }

    if (focus == nullptr) {
        engine::log::debug("No focus element");
        return;
    }
    const engine::Entity target = focus->entity;
    const std::vector<KeyCode> pressed = keys.get_just_pressed();
    for (KeyCode key : pressed) {
        ui::KeyEvent event{target, key, std::nullopt, mods.alt, mods.shift, mods.ctrl};
        if (auto it = texts.find(key); it != texts.end()) event.text = it->second;
        engine::trigger(world, target, std::move(event));
    }
}

void handle_default_buttons(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* keys = world.get_resource<engine::ButtonInput<KeyCode>>();
    if (keys == nullptr) return;
    if (keys->any_pressed(
            {KeyCode::ShiftLeft, KeyCode::ShiftRight, KeyCode::ControlLeft, KeyCode::ControlRight, KeyCode::AltLeft}) ||
        keys->pressed(KeyCode::AltRight)) {
        return;
    }
    if (!keys->just_pressed(KeyCode::Enter)) return;
    if (const auto* focus = world.get_resource<FocusElement>()) {
        if (world.has<engine::ui::Button>(focus->entity)) return;
    }
    const auto targets = cx.query<engine::Entity>(engine::With<ui::ActivateOnEnter>{}).entities();
    for (engine::Entity e : targets)
        engine::trigger(world, e, ui::KeyEvent{e, KeyCode::Enter, std::nullopt, false, false, false});
}

void handle_windowmode(engine::SystemContext& cx) {
    const auto* keys = cx.get_resource<engine::ButtonInput<KeyCode>>();
    if (keys == nullptr) return;
    if (!keys->just_pressed(KeyCode::Enter) || !keys->any_pressed({KeyCode::AltLeft, KeyCode::AltRight}) ||
        keys->any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight, KeyCode::ControlLeft, KeyCode::ControlRight})) {
        return;
    }
    auto window = cx.query<engine::Mut<engine::Window>>().single();
    if (!window) return;
    auto& [w] = *window;
    if (w.read().mode == engine::WindowMode::Fullscreen) {
        w->mode = engine::WindowMode::Windowed;
        w->resizable = true;
    } else {
        w->mode = engine::WindowMode::Fullscreen;
        w->resizable = false;
    }
}

void InputPlugin(engine::App& app) {
    const engine::Condition keyboard = engine::Condition(
        [](engine::SystemContext& cx) { return engine::keyboard_changed(cx.world()); }, "keyboard_changed");
    app.add_system<handle_keyinput>(engine::Phase::Update)
        .run_if(engine::resource_exists<assets::audio::AudioAssets>() && keyboard);
    app.add_system<handle_default_buttons>(engine::Phase::Update).run_if(keyboard);
    app.add_system<handle_windowmode>(engine::Phase::Update);
}

}  // namespace client::ecs::input
