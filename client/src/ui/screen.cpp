#include "ui/screen.hpp"

#include <engine/core/state.hpp>

#include "assets/audio.hpp"
#include "sound.hpp"

namespace client::ui::screen {

void play_click(engine::SystemContext& cx) {
    if (const auto* sounds = cx.world().get_resource<assets::audio::AudioAssets>()) {
        play_sound(cx.commands(), sounds->click, 1.0f);
    }
}

void click_and_go(engine::SystemContext& cx, game_state::GameState next) {
    play_click(cx);
    engine::set_next_state(cx.world(), next);
}

}  // namespace client::ui::screen
