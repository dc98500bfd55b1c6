#include "ecs/login/token.hpp"

#include <nlohmann/json.hpp>

#include "strict_json.hpp"

namespace client::ecs::login {

namespace {

strict_json::Error read_token(const strict_json::Value& v, JsonToken& out) {
    const strict_json::Field fields[] = {
        strict_json::required("token", out.token),
        strict_json::required("user_id", out.user_id),
    };
    return strict_json::read_struct(v, "struct JsonToken", fields);
}

}  // namespace

std::variant<JsonToken, std::string> read_json_token(std::string_view text) {
    return strict_json::parse_as<JsonToken>(text, read_token);
}

std::string credentials_body(std::string_view username, std::string_view password) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["username"] = std::string(username);
    j["password"] = std::string(password);
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace client::ecs::login
