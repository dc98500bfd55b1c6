#pragma once
// The game-message box: the newest buffered messages at the bottom right of the window.

#include <cstddef>

#include <engine/core/app.hpp>

namespace client::ecs::messages {

// Marker of the message box's root node.
struct MessageBox {};

// Number of labels (lines) in the message box.
inline constexpr std::size_t MESSAGE_BOX_LINES = 15;

// Empties MessageBuffer (on entering ConnectGameServer).
void clear_messages(engine::SystemContext& cx);
// Spawns the message box with its 15 labels unless one exists (on entering FactionSelection).
void spawn_message_box(engine::SystemContext& cx);
// Despawns every message box (on entering ShowLobbies and InLobby).
void despawn_message_box(engine::SystemContext& cx);
// Update phase, while a message box exists: shows the panel only in Game with the message switch on,
// and writes the newest messages into the labels (newest at the bottom), fading old ones while hidden.
void update_messages_visibility(engine::SystemContext& cx);

// Registers the four systems above.
class MessagesPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace client::ecs::messages
