// Strict reading of the lobby and account answers and the exact bytes of the request bodies.

#include "ecs/lobby/json.hpp"

#include <gtest/gtest.h>

#include <string>

#include "ecs/login/token.hpp"

namespace {

using namespace client::ecs::lobby;
using client::Uuid;
using client::resources::GameServer;
using client::resources::Lobby;
using client::resources::LobbyMode;
using client::resources::LobbyPlayer;
using client::resources::LobbySettings;

const std::string kA = "6f1c2a4e-0b1d-4c3e-9f00-1234567890ab";
const std::string kB = "00000000-0000-0000-0000-0000000000bb";

Uuid uuid(const std::string& text) {
    return *Uuid::parse(text);
}

std::string lobby_json(const std::string& extra = {}) {
    return R"({"lobby_id":")" + kA + R"(","name":"Fun","owner_id":")" + kB + R"(","players":[{"user_id":")" + kB +
           R"(","username":"bo"}],"has_password":false,"is_active":true)" + extra + "}";
}

template <class T>
std::string error_of(const std::variant<T, std::string>& r) {
    return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("<no error>");
}

TEST(LobbyJson, ReadsALobbyWithDefaultsForAbsentOptionalMembers) {
    auto r = json::read_lobby(lobby_json());
    ASSERT_TRUE(std::holds_alternative<Lobby>(r)) << error_of(r);
    const Lobby& l = std::get<Lobby>(r);
    EXPECT_EQ(l.lobby_id, uuid(kA));
    EXPECT_EQ(l.name, "Fun");
    EXPECT_EQ(l.owner_id, uuid(kB));
    EXPECT_EQ(l.players, (std::vector<LobbyPlayer>{{uuid(kB), "bo"}}));
    EXPECT_FALSE(l.game_server);
    EXPECT_FALSE(l.has_password);
    EXPECT_TRUE(l.is_active);
    EXPECT_FALSE(l.waiting_for_game_server);
    EXPECT_EQ(l.settings, (LobbySettings{LobbyMode::Playground, 2, 1, 30}));
}

TEST(LobbyJson, ReadsEveryMemberInAnyKeyOrderSkippingUnknownKeys) {
    const std::string text = R"(  {"settings":{"mode":"tournament","teams":4,"min_players_per_team":3,)"
                             R"("starbase_build_minutes":65535,"x":[1,{"y":2}]},"unknown":{"a":[null]},)"
                             R"("waiting_for_game_server":true,"game_server":{"game_token":"t0k","port":4433,)"
                             R"("host":"gs.example"},"is_active":false,"has_password":true,"players":[],)"
                             R"("owner_id":")" +
                             kB + R"(","name":"N","lobby_id":")" + "6F1C2A4E-0B1D-4C3E-9F00-1234567890AB" +
                             "\"}\r\n\t ";
    auto r = json::read_lobby(text);
    ASSERT_TRUE(std::holds_alternative<Lobby>(r)) << error_of(r);
    const Lobby& l = std::get<Lobby>(r);
    EXPECT_EQ(l.lobby_id, uuid(kA));
    EXPECT_EQ(l.game_server, (GameServer{"gs.example", 4433, "t0k"}));
    EXPECT_TRUE(l.has_password);
    EXPECT_TRUE(l.waiting_for_game_server);
    EXPECT_EQ(l.settings, (LobbySettings{LobbyMode::Tournament, 4, 3, 65535}));
}

TEST(LobbyJson, ObjectsMayBeGivenAsArraysOfTheirMembers) {
    const std::string text = R"([")" + kA + R"(","Arr",")" + kB + R"(",[[")" + kB +
                             R"(","bo"]],["h",1,"t"],true,false,true,["playground",5]])";
    auto r = json::read_lobby(text);
    ASSERT_TRUE(std::holds_alternative<Lobby>(r)) << error_of(r);
    const Lobby& l = std::get<Lobby>(r);
    EXPECT_EQ(l.players, (std::vector<LobbyPlayer>{{uuid(kB), "bo"}}));
    EXPECT_EQ(l.game_server, (GameServer{"h", 1, "t"}));
    EXPECT_TRUE(l.waiting_for_game_server);
    EXPECT_EQ(l.settings, (LobbySettings{LobbyMode::Playground, 5, 1, 30}));
    auto mode = json::read_lobby_settings(R"({"mode":{"tournament":null}})");
    ASSERT_TRUE(std::holds_alternative<LobbySettings>(mode)) << error_of(mode);
    EXPECT_EQ(std::get<LobbySettings>(mode).mode, LobbyMode::Tournament);
}

TEST(LobbyJson, GameServerNullAndAbsentBothMeanNone) {
    for (const std::string& extra : {std::string(), std::string(R"(,"game_server":null)")}) {
        auto r = json::read_lobby(lobby_json(extra));
        ASSERT_TRUE(std::holds_alternative<Lobby>(r)) << error_of(r);
        EXPECT_FALSE(std::get<Lobby>(r).game_server);
    }
}

TEST(LobbyJson, PollPayloadWithoutPlayersIsAnEmptyLobbyAndSkipsListOnlyKeys) {
    auto r = json::read_lobby_payload(R"({"lobby_id":")" + kA + R"(","name":"P","owner_id":")" + kB +
                                      R"(","has_password":"whatever","is_active":[1]})");
    ASSERT_TRUE(std::holds_alternative<responses::LobbyPayload>(r)) << error_of(r);
    EXPECT_TRUE(std::get<responses::LobbyPayload>(r).players.empty());
}

struct BadCase {
    std::string name;
    std::string text;
    std::string error;
};

class LobbyJsonRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(LobbyJsonRefuses, WithATextNamingKeysAndTypesOnly) {
    const BadCase& c = GetParam();
    EXPECT_EQ(error_of(json::read_lobby(c.text)), c.error);
}

const std::string kMinimal = R"("lobby_id":")" + kA + R"(","name":"Fun","owner_id":")" + kB + R"(","players":[])";

INSTANTIATE_TEST_SUITE_P(
    Lobby, LobbyJsonRefuses,
    ::testing::Values(
        BadCase{"MissingHasPassword", "{" + kMinimal + R"(,"is_active":true})", "missing field `has_password`"},
        BadCase{"MissingPlayers",
                R"({"lobby_id":")" + kA + R"(","name":"F","owner_id":")" + kB +
                    R"(","has_password":true,"is_active":true})",
                "missing field `players`"},
        BadCase{"DuplicateName", "{" + kMinimal + R"(,"has_password":true,"is_active":true,"name":"again"})",
                "duplicate field `name`"},
        BadCase{"WrongType", "{" + kMinimal + R"(,"has_password":"yes","is_active":true})",
                "invalid type: string, expected a boolean"},
        BadCase{"NullForRequired", "{" + kMinimal + R"(,"has_password":null,"is_active":true})",
                "invalid type: null, expected a boolean"},
        BadCase{"TeamsTooWide", "{" + kMinimal + R"(,"has_password":true,"is_active":true,"settings":{"teams":300}})",
                "invalid value: integer, expected u8"},
        BadCase{"NegativePort", "{" + kMinimal + R"(,"has_password":true,"is_active":true,"game_server":["h",-1,"t"]})",
                "invalid value: integer, expected u16"},
        BadCase{"PortTooWide",
                "{" + kMinimal + R"(,"has_password":true,"is_active":true,"game_server":["h",65536,"t"]})",
                "invalid value: integer, expected u16"},
        BadCase{"FloatForInteger", "{" + kMinimal + R"(,"has_password":true,"is_active":true,"settings":[null,2.0]})",
                "invalid type: null, expected enum LobbyMode"},
        BadCase{"CapitalMode",
                "{" + kMinimal + R"(,"has_password":true,"is_active":true,"settings":{"mode":"Playground"}})",
                "unknown variant, expected one of `playground`, `tournament`"},
        BadCase{"ShortArray", R"([")" + kA + R"(","x"])", "invalid length 2, expected struct Lobby with 9 elements"},
        BadCase{"LongArray", R"([")" + kA + R"(","x",")" + kB + R"(",[],null,true,true,true,{},1])",
                "invalid length 10, expected struct Lobby with 9 elements"},
        BadCase{"ShortPlayerArray",
                "{" + std::string(R"("lobby_id":")") + kA + R"(","name":"F","owner_id":")" + kB +
                    R"(","players":[["x"]],"has_password":true,"is_active":true})",
                "UUID parsing failed: invalid length: expected 36 characters, found 1"},
        BadCase{"ShortGameServer", "{" + kMinimal + R"(,"has_password":true,"is_active":true,"game_server":["h"]})",
                "invalid length 1, expected struct GameServer with 3 elements"},
        BadCase{"NotAUuid", R"({"lobby_id":"secret-token-text","name":"F"})",
                "UUID parsing failed: invalid length: expected 36 characters, found 17"},
        BadCase{"UuidOfWrongType", R"({"lobby_id":5})", "invalid type: integer, expected a formatted UUID string"},
        BadCase{"StringAtTop", R"("secret")", "invalid type: string, expected struct Lobby"},
        BadCase{"TrailingBytes", lobby_json() + " x",
                "invalid JSON at byte " + std::to_string(lobby_json().size() + 2)},
        BadCase{"SecondValue", lobby_json() + " {}", "invalid JSON at byte " + std::to_string(lobby_json().size() + 2)},
        BadCase{"ByteOrderMark", "\xEF\xBB\xBF" + lobby_json(), "invalid JSON: byte order mark"},
        BadCase{"Empty", "", "invalid JSON at byte 1"}),
    [](const auto& info) { return info.param.name; });

TEST(LobbyJson, ListIsAnArrayOfLobbiesAndNothingElse) {
    auto ok = json::read_lobby_list("[" + lobby_json() + "," + lobby_json() + "]");
    ASSERT_TRUE((std::holds_alternative<std::vector<Lobby>>(ok))) << error_of(ok);
    EXPECT_EQ(std::get<std::vector<Lobby>>(ok).size(), 2u);
    EXPECT_EQ(error_of(json::read_lobby_list("{}")), "invalid type: map, expected a sequence");
    EXPECT_EQ(error_of(json::read_lobby_list("[" + lobby_json() + ",{}]")), "missing field `lobby_id`");
}

TEST(LobbyJson, SettingsGivenAsEmptyObjectAreAllDefaults) {
    auto r = json::read_lobby_settings("{}");
    ASSERT_TRUE(std::holds_alternative<LobbySettings>(r));
    EXPECT_EQ(std::get<LobbySettings>(r), LobbySettings{});
}

TEST(LobbyJson, BodiesAreCompactWithMembersInOrder) {
    EXPECT_EQ(json::create_body("My \"room\"", std::nullopt), R"({"name":"My \"room\""})");
    EXPECT_EQ(json::create_body("Room", std::string("p\u00e4ss")), "{\"name\":\"Room\",\"password\":\"p\u00e4ss\"}");
    EXPECT_EQ(json::join_body(std::nullopt), "{}");
    EXPECT_EQ(json::join_body(std::string("")), R"({"password":""})");
    EXPECT_EQ(json::settings_body(LobbySettings{}),
              R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})");
    EXPECT_EQ(json::settings_body(LobbySettings{LobbyMode::Tournament, 255, 0, 65535}),
              R"({"mode":"tournament","teams":255,"min_players_per_team":0,"starbase_build_minutes":65535})");
    EXPECT_EQ(client::ecs::login::credentials_body("ann", "a\"b\\c\n"), R"({"username":"ann","password":"a\"b\\c\n"})");
}

TEST(JsonToken, ReadsObjectOrArrayAndRefusesTheRestWithoutEchoingTheToken) {
    using client::ecs::login::JsonToken;
    using client::ecs::login::read_json_token;
    auto ok = read_json_token(R"({"extra":[1,2],"user_id":")" + kA + R"(","token":"tok"})");
    ASSERT_TRUE(std::holds_alternative<JsonToken>(ok)) << error_of(ok);
    EXPECT_EQ(std::get<JsonToken>(ok).token, "tok");
    EXPECT_EQ(std::get<JsonToken>(ok).user_id, uuid(kA));
    auto arr = read_json_token(R"(["tok",")" + kA + R"("])");
    ASSERT_TRUE(std::holds_alternative<JsonToken>(arr)) << error_of(arr);

    const std::pair<std::string, std::string> bad[] = {
        {R"(["sekrit"])", "invalid length 1, expected struct JsonToken with 2 elements"},
        {R"({"token":"sekrit"})", "missing field `user_id`"},
        {R"({"token":"sekrit","token":"sekrit","user_id":")" + kA + "\"}", "duplicate field `token`"},
        {R"({"token":"sekrit","user_id":"sekrit"})",
         "UUID parsing failed: invalid length: expected 36 characters, found 6"},
        {R"("sekrit")", "invalid type: string, expected struct JsonToken"},
        {R"({"token":"sekrit\q","user_id":")" + kA + "\"}", "invalid JSON at byte 18"},
        {R"({"token":"sekrit","user_id":")" + kA + "\"}sekrit", "invalid JSON at byte 68"},
    };
    for (const auto& [text, error] : bad) {
        const std::string got = error_of(read_json_token(text));
        EXPECT_EQ(got, error) << text;
        EXPECT_EQ(got.find("sekrit"), std::string::npos) << got;
    }
}

TEST(StrictJson, RefusesNestingBeyondTheLimit) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    EXPECT_EQ(error_of(json::read_lobby_list(deep)), "recursion limit exceeded");
}

}  // namespace
