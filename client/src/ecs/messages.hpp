#pragma once
// The message box: the newest game messages at the bottom right; its panel shows only in Game with
// the message switch on, otherwise each message shows for 6 s and fades out over 2 s.

#include <engine/core/app.hpp>

namespace client::ecs::messages {

// Root of the message box.
struct MessageBox {};

// Lines shown at most.
inline constexpr std::size_t MESSAGE_LINES = 15;

// Entering ConnectGameServer: empties MessageBuffer.
void clear_messages(engine::SystemContext& cx);
// Entering FactionSelection: spawns the box unless one exists.
void spawn_message_box(engine::SystemContext& cx);
// Entering ShowLobbies or InLobby: despawns every box.
void despawn_message_box(engine::SystemContext& cx);
// Update phase, while a box exists: panel visibility, label texts and colours.
void update_messages_visibility(engine::SystemContext& cx);

void MessagesPlugin(engine::App& app);

}  // namespace client::ecs::messages
