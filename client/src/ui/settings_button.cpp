#include "ui/settings_button.hpp"

#include <engine/core/state.hpp>

#include "assets/audio.hpp"
#include "game_state.hpp"
#include "sound.hpp"

namespace client::ui::settings_button {

namespace {

void open_settings(engine::SystemContext& cx, engine::Entity target) {
    auto& world = cx.world();
    const auto* open = world.get<OpenSettings>(target);
    if (open == nullptr) return;
    const std::uint8_t origin = open->origin;
    if (const auto* sounds = world.get_resource<assets::audio::AudioAssets>())
        play_sound(cx.commands(), sounds->click, 1.0f);
    world.insert_resource(SettingsOrigin{origin});
    engine::set_next_state(world, game_state::GameState::Settings);
}

}  // namespace

void settings_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    open_settings(cx, event.entity());
}

void settings_applied(engine::On<KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key != engine::KeyCode::Enter) return;
    open_settings(cx, event->entity);
}

engine::EntityCommands spawn_settings_button(engine::Commands commands, engine::Entity parent,
                                             const assets::font::FontAssets& fonts, const assets::theme::Theme& theme,
                                             std::uint8_t origin) {
    engine::ui::Node node;
    node.left = engine::ui::vw(10);
    node.margin.left = engine::ui::px(20);
    node.width = engine::ui::vh(5.5f);
    auto button =
        spawn_corner_button(commands, parent, node, fonts.orbitron, theme, FocusOrder{254}, "*", "Settings button");
    button.insert(OpenSettings{origin});
    button.observe<engine::ui::PointerClick>(settings_clicked);
    button.observe<KeyEvent>(settings_applied);
    return button;
}

}  // namespace client::ui::settings_button
