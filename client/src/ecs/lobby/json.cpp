#include "ecs/lobby/json.hpp"

#include <nlohmann/json.hpp>

namespace client::resources {

using strict_json::Error;
using strict_json::Field;
using strict_json::Value;
namespace {

Error mode_from_text(const std::string& text, LobbyMode& out) {
    if (text == "playground") {
        out = LobbyMode::Playground;
    } else if (text == "tournament") {
        out = LobbyMode::Tournament;
    } else {
        return std::string("unknown variant, expected one of `playground`, `tournament`");
    }
    return std::nullopt;
}

}  // namespace

Error read(const Value& v, LobbyMode& out) {
    if (v.kind == Value::Kind::String) return mode_from_text(v.string, out);
    // The object form of a variant: {"playground": null}.
    if (v.kind == Value::Kind::Object && v.keys.size() == 1) {
        if (auto e = mode_from_text(v.keys[0], out)) return e;
        if (v.items[0].kind != Value::Kind::Null) return strict_json::invalid_type(v.items[0], "unit variant");
        return std::nullopt;
    }
    return strict_json::invalid_type(v, "enum LobbyMode");
}

Error read(const Value& v, LobbySettings& out) {
    out = LobbySettings{};
    const Field fields[] = {
        strict_json::optional("mode", out.mode),
        strict_json::optional("teams", out.teams),
        strict_json::optional("min_players_per_team", out.min_players_per_team),
        strict_json::optional("starbase_build_minutes", out.starbase_build_minutes),
    };
    return strict_json::read_struct(v, "struct LobbySettings", fields);
}

Error read(const Value& v, LobbyPlayer& out) {
    const Field fields[] = {
        strict_json::required("user_id", out.user_id),
        strict_json::required("username", out.username),
    };
    return strict_json::read_struct(v, "struct LobbyPlayer", fields);
}

Error read(const Value& v, GameServer& out) {
    const Field fields[] = {
        strict_json::required("host", out.host),
        strict_json::required("port", out.port),
        strict_json::required("game_token", out.game_token),
    };
    return strict_json::read_struct(v, "struct GameServer", fields);
}

Error read(const Value& v, Lobby& out) {
    out = Lobby{};
    const Field fields[] = {
        strict_json::required("lobby_id", out.lobby_id),
        strict_json::required("name", out.name),
        strict_json::required("owner_id", out.owner_id),
        strict_json::required("players", out.players),
        strict_json::nullable("game_server", out.game_server),
        strict_json::required("has_password", out.has_password),
        strict_json::required("is_active", out.is_active),
        strict_json::optional("waiting_for_game_server", out.waiting_for_game_server),
        strict_json::optional("settings", out.settings),
    };
    return strict_json::read_struct(v, "struct Lobby", fields);
}

}  // namespace client::resources

namespace client::ecs::lobby::responses {

using strict_json::Error;
using strict_json::Field;
using strict_json::Value;

Error read(const Value& v, LobbyPayload& out) {
    out = LobbyPayload{};
    const Field fields[] = {
        strict_json::required("lobby_id", out.lobby_id),
        strict_json::required("name", out.name),
        strict_json::required("owner_id", out.owner_id),
        strict_json::optional("players", out.players),
        strict_json::nullable("game_server", out.game_server),
        strict_json::optional("waiting_for_game_server", out.waiting_for_game_server),
        strict_json::optional("settings", out.settings),
    };
    return strict_json::read_struct(v, "struct LobbyPayload", fields);
}

}  // namespace client::ecs::lobby::responses

namespace client::ecs::lobby::json {

using resources::Lobby;
using resources::LobbyMode;
using resources::LobbySettings;
using responses::LobbyPayload;
using strict_json::Error;
using strict_json::Value;

std::string_view mode_name(LobbyMode mode) {
    return mode == LobbyMode::Tournament ? "tournament" : "playground";
}

namespace {

template <class T>
std::variant<T, std::string> parse_one(std::string_view text) {
    return strict_json::parse_as<T>(text, [](const Value& v, T& out) { return read(v, out); });
}

}  // namespace

std::variant<std::vector<Lobby>, std::string> read_lobby_list(std::string_view text) {
    return strict_json::parse_as<std::vector<Lobby>>(text, [](const Value& v, std::vector<Lobby>& out) -> Error {
        if (v.kind != Value::Kind::Array) return strict_json::invalid_type(v, "a sequence");
        out.clear();
        for (const Value& item : v.items) {
            if (auto e = read(item, out.emplace_back())) return e;
        }
        return std::nullopt;
    });
}

std::variant<Lobby, std::string> read_lobby(std::string_view text) {
    return parse_one<Lobby>(text);
}

std::variant<LobbyPayload, std::string> read_lobby_payload(std::string_view text) {
    return parse_one<LobbyPayload>(text);
}

std::variant<LobbySettings, std::string> read_lobby_settings(std::string_view text) {
    return parse_one<LobbySettings>(text);
}

namespace {

using ordered = nlohmann::ordered_json;

// Compact; text that is not valid UTF-8 is written with replacement characters instead of failing.
std::string dump(const ordered& j) {
    return j.dump(-1, ' ', false, ordered::error_handler_t::replace);
}

}  // namespace

std::string create_body(std::string_view name, const std::optional<std::string>& password) {
    ordered j = ordered::object();
    j["name"] = std::string(name);
    if (password) j["password"] = *password;
    return dump(j);
}

std::string join_body(const std::optional<std::string>& password) {
    ordered j = ordered::object();
    if (password) j["password"] = *password;
    return dump(j);
}

std::string settings_body(const LobbySettings& settings) {
    ordered j = ordered::object();
    j["mode"] = std::string(mode_name(settings.mode));
    j["teams"] = settings.teams;
    j["min_players_per_team"] = settings.min_players_per_team;
    j["starbase_build_minutes"] = settings.starbase_build_minutes;
    return dump(j);
}

}  // namespace client::ecs::lobby::json
