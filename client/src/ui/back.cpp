#include "ui/back.hpp"

#include <engine/core/state.hpp>

#include "assets/audio.hpp"
#include "game_state.hpp"
#include "sound.hpp"

namespace client::ui::back {

namespace {

void run_back_action(engine::SystemContext& cx, engine::Entity target) {
    auto& world = cx.world();
    const auto* action = world.get<BackAction>(target);
    if (action == nullptr) return;
    const std::uint8_t value = action->target;
    if (const auto* sounds = world.get_resource<assets::audio::AudioAssets>())
        play_sound(cx.commands(), sounds->click, 1.0f);
    if (value == BACK_EXIT) {
        cx.exit(engine::AppExit::success());
        return;
    }
    if (auto state = game_state::from_u8(value)) engine::set_next_state(world, *state);
}

}  // namespace

engine::EntityCommands& with_back_action(engine::EntityCommands& widget, std::uint8_t target) {
    widget.insert(BackAction{target});
    widget.observe<engine::ui::PointerClick>(back_clicked);
    widget.observe<KeyEvent>(back_applied);
    return widget;
}

void back_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    run_back_action(cx, event.entity());
}

void back_applied(engine::On<KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key != engine::KeyCode::Enter) return;
    run_back_action(cx, event->entity);
}

engine::EntityCommands spawn_back_button(engine::Commands commands, engine::Entity parent,
                                         const assets::font::FontAssets& fonts, const assets::theme::Theme& theme,
                                         const std::string& text) {
    engine::ui::Node node;
    node.left = engine::ui::px(10);
    node.width = engine::ui::vw(10);
    return spawn_corner_button(commands, parent, node, fonts.orbitron, theme, FocusOrder{255}, text, "Back button");
}

}  // namespace client::ui::back
