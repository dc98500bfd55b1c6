#pragma once
// Resources shared by the client's features.

#include <cstdint>
#include <deque>
#include <engine/core/entity.hpp>
#include <engine/core/timer.hpp>
#include <engine/render/color.hpp>
#include <model/faction.hpp>
#include <model/ship.hpp>
#include <optional>
#include <packets/server_packets.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "assets/theme.hpp"
#include "config_error.hpp"
#include "game_state.hpp"
#include "uuid.hpp"

namespace client::resources {

// How `assets.path` is read.
class AssetsFormat {
public:
    enum Value : std::uint8_t {
        Folder = 0,  // a plain folder
        Zip = 1,     // one zip archive
    };
    constexpr AssetsFormat(Value value = Folder) : value_(value) {}  // NOLINT: implicit by design
    constexpr operator Value() const { return value_; }              // NOLINT: implicit by design

    // "folder" or "zip" in any letter case; anything else (blanks included) is ParseConfig
    // "Possible asset format: Folder or Zip".
    static std::variant<AssetsFormat, ConfigError> parse(std::string_view text);

private:
    Value value_;
};

// The start-up configuration; inserted once, never changed.
struct ApplicationConfiguration {
    std::string lobby_base_url;
    std::string assets_path;
    AssetsFormat assets_format = AssetsFormat::Folder;
    bool operator==(const ApplicationConfiguration&) const = default;
};

// Represents the own network id as assigned by the server after login.
struct OwnId {
    std::optional<std::uint32_t> id;
};

// Switches of the HUD: team list, message box and refit panel.
struct VisibleHudElements {
    bool teamlist = true;
    bool messages = true;
    bool refit = false;
};

// One game message.
struct Message {
    std::string text;
    model::faction::Faction faction = model::faction::Faction::Unknown;
    // Real time in seconds when the message was received.
    double received_secs = 0.0;
    bool operator==(const Message&) const = default;
};

// Most game messages kept.
inline constexpr std::size_t MESSAGE_BUFFER_CAPACITY = 20;

// The game messages, newest first, at most MESSAGE_BUFFER_CAPACITY.
struct MessageBuffer {
    std::deque<Message> messages;
};

// Adds a message at the front, dropping the oldest when the buffer is full.
void push_message(MessageBuffer& buffer, Message message);

// A transient text shown for a few seconds; in the error colour when `is_error`.
struct NotificationMessage {
    std::string text;
    bool is_error = false;
};

// A pending delayed switch of the game state.
struct SwitchGameStateTimer {
    engine::Timer timer;
    game_state::GameState state = game_state::GameState::LoadingPass1;
};

// Round-trip time to the game server in seconds, smoothed.
struct RoundTripTime {
    double value = 0.0;
};

// The game server of the lobby to play: where it is and the token its login carries. Exists from
// start-up with empty texts and port 0 until a lobby names a game server.
struct SelectedLobby {
    std::string host;
    std::string game_token;
    std::uint16_t port = 0;
    bool operator==(const SelectedLobby&) const = default;
};

// Where the game-server connection goes; absent until a lobby hands a server over.
struct ServerLocation {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const ServerLocation&) const = default;
};

// What the sign-in or registration form holds; the game-server login sends `username`. The password
// is emptied after every outcome of a sign-in or registration.
struct LoginCredentials {
    std::string username;
    std::string password;
};

// The bearer token of the signed-in player; every lobby request sends it.
struct LobbyToken {
    std::string token;
};

// The signed-in player's user id; all-zero before the first sign-in.
struct OwnUserId {
    Uuid id;
};

// How a lobby's game is played; written "playground" or "tournament".
enum class LobbyMode : std::uint8_t {
    Playground = 0,
    Tournament = 1,
};

// The rules of a lobby's game.
struct LobbySettings {
    LobbyMode mode = LobbyMode::Playground;
    std::uint8_t teams = 2;
    std::uint8_t min_players_per_team = 1;
    std::uint16_t starbase_build_minutes = 30;
    bool operator==(const LobbySettings&) const = default;
};

// One player of a lobby.
struct LobbyPlayer {
    Uuid user_id;
    std::string username;
    bool operator==(const LobbyPlayer&) const = default;
};

// The game server a lobby plays on and the token its login carries.
struct GameServer {
    std::string host;
    std::uint16_t port = 0;
    std::string game_token;
    bool operator==(const GameServer&) const = default;
};

// One entry of the lobby list, also the answer to a create.
struct Lobby {
    Uuid lobby_id;
    std::string name;
    Uuid owner_id;
    std::vector<LobbyPlayer> players;
    std::optional<GameServer> game_server;
    bool has_password = false;
    bool is_active = false;
    bool waiting_for_game_server = false;
    LobbySettings settings;
    bool operator==(const Lobby&) const = default;
};

// The lobby list as last received, in the order received.
struct Lobbies {
    std::vector<Lobby> lobbies;
};

// The lobby the player is in, as last learned from the lobby service; `lobby_id` is empty outside
// a lobby and decides where a failed game-server connection falls back to. `game_server` is taken
// out when it is handed to the connection.
struct LobbyContext {
    std::optional<Uuid> lobby_id;
    std::string name;
    Uuid owner_id;
    std::vector<LobbyPlayer> players;
    std::optional<GameServer> game_server;
    LobbySettings settings;
    bool waiting_for_game_server = false;
    bool operator==(const LobbyContext&) const = default;
};

// Server messages by network id, the last one of the frame per id.
using ServerStateCache = std::unordered_map<std::uint32_t, packets::server_packets::ServerPackets>;

// What the game server reported in the last connected frame, for the reconcilers of the next one.
struct ServerState {
    ServerStateCache players;        // Player, by user id
    ServerStateCache planets;        // Planet
    ServerStateCache ships;          // OwnShip, OtherShip, HiddenShip
    ServerStateCache torpedos;       // Torpedo
    ServerStateCache phasers;        // Phaser
    ServerStateCache spatial_force;  // SpatialForceBeam

    // Empties the six caches.
    void clear();
    // True when all six caches are empty.
    bool empty() const;
};

// The game server's version and universe size, from its last Metadata message.
struct Metadata {
    packets::server_packets::ServerVersion version;
    std::pair<std::uint32_t, std::uint32_t> universe_size{0, 0};
    bool operator==(const Metadata&) const = default;
};

// The team being requested.
struct SelectedTeam {
    model::faction::Faction faction = model::faction::Faction::Team1;
};

// The ship type being requested.
struct SelectedShipType {
    model::ship::ShipType ship_type = model::ship::ShipType::Scout;
};

// The widget with keyboard focus and its border colour before it got focus.
struct FocusElement {
    engine::Entity entity;
    engine::Color border_color;
};

}  // namespace client::resources
