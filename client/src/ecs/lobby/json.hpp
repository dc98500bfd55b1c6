#pragma once
// The lobby service's JSON: strict readers of its answers and compact writers of the request bodies.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ecs/lobby/responses.hpp"
#include "resources.hpp"
#include "strict_json.hpp"

// Readers of one tree value, beside their types so that the generic readers find them.
namespace client::resources {
strict_json::Error read(const strict_json::Value& v, LobbyMode& out);
strict_json::Error read(const strict_json::Value& v, LobbySettings& out);
strict_json::Error read(const strict_json::Value& v, LobbyPlayer& out);
strict_json::Error read(const strict_json::Value& v, GameServer& out);
strict_json::Error read(const strict_json::Value& v, Lobby& out);
}  // namespace client::resources

namespace client::ecs::lobby::responses {
strict_json::Error read(const strict_json::Value& v, LobbyPayload& out);
}  // namespace client::ecs::lobby::responses

namespace client::ecs::lobby::json {

// "playground" or "tournament".
std::string_view mode_name(resources::LobbyMode mode);

// Whole answers; the error text names keys and JSON types, never a value.
std::variant<std::vector<resources::Lobby>, std::string> read_lobby_list(std::string_view text);
std::variant<resources::Lobby, std::string> read_lobby(std::string_view text);
std::variant<responses::LobbyPayload, std::string> read_lobby_payload(std::string_view text);
std::variant<resources::LobbySettings, std::string> read_lobby_settings(std::string_view text);

// {"name":...} or {"name":...,"password":...}.
std::string create_body(std::string_view name, const std::optional<std::string>& password);
// {"password":...} or {}.
std::string join_body(const std::optional<std::string>& password);
// All four members in declaration order.
std::string settings_body(const resources::LobbySettings& settings);

}  // namespace client::ecs::lobby::json
