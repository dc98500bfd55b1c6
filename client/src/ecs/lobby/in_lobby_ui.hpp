#pragma once
// The in-lobby screen: the lobby's name, settings and players, what the lobby waits for, and the
// controls: "Leave" for everyone; for the owner the setting choices, the starbase-time slider and
// "Start". The content is rebuilt from LobbyContext whenever it changes, except while the
// starbase slider is being dragged: the rebuild then waits for the release.

#include <cstdint>
#include <engine/core/observer.hpp>
#include <engine/ui/picking.hpp>
#include <engine/ui/slider.hpp>
#include <string>

#include "resources.hpp"
#include "ui/mod.hpp"

namespace client::ecs::lobby::in_lobby_ui {

// Root of the in-lobby screen.
struct InLobbyUi {};
// The node that holds everything but "Leave".
struct LobbyContent {};
// The "Leave" button.
struct LeaveButton {};
// The "Start" button.
struct StartButton {};
// A setting choice: which setting (0 the mode, 1 the number of teams) and the value it stands for.
struct SettingChoice {
    std::uint8_t setting = 0;
    std::uint8_t value = 0;
};
// The starbase build time slider (0..1 for 0..60 minutes).
struct StarbaseMinutesSlider {};
// The "{} min" label beside `slider`.
struct MinutesLabel {
    engine::Entity slider;
};
// The scrolling player list.
struct PlayerList {};
// The content must be rebuilt: the screen was just built, or a rebuild waits for the end of a
// slider drag.
struct ContentOutdated {};

// Entering InLobby (after enter_in_lobby, before refresh_content): builds the frame.
void spawn_ui(engine::SystemContext& cx);
// Entering InLobby, and each frame in InLobby: rebuilds the content when LobbyContext changed
// since the last run or ContentOutdated exists; while the starbase slider is being dragged it
// only marks the content outdated.
void refresh_content(engine::SystemContext& cx);
// Each frame in InLobby: "{} min" follows its slider's value once the slider was moved.
void update_minutes_label(engine::SystemContext& cx);
// Leaving InLobby: removes FocusElement and despawns the single InLobbyUi root.
void despawn_ui(engine::SystemContext& cx);

// "Leave": click sound, the leave request, AwaitLeaveLobby.
void leave_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void leave_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// "Start": click sound, waiting for a game server, the start request, AwaitStartLobby.
void start_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
void start_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx);
// A setting choice: sends the settings with its mode or number of teams.
void choice_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx);
// The starbase slider's final value: sends the settings with its minutes.
void minutes_changed(engine::On<engine::ui::ValueChange>& event, engine::SystemContext& cx);

// clamp(value, 0, 1) x 60 to the nearest whole number (halves away from zero).
std::uint16_t slider_minutes(float value);
// "{} min".
std::string minutes_text(unsigned minutes);

}  // namespace client::ecs::lobby::in_lobby_ui
