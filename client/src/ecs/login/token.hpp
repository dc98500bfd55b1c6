#pragma once
// The account service's JSON: the sign-in answer and the request body.

#include <string>
#include <string_view>
#include <variant>

#include "uuid.hpp"

namespace client::ecs::login {

// The sign-in answer.
struct JsonToken {
    std::string token;
    Uuid user_id;
};

// Reads a sign-in answer strictly; the error text names keys and JSON types, never a value.
std::variant<JsonToken, std::string> read_json_token(std::string_view text);

// The sign-in and registration body: {"username":...,"password":...}.
std::string credentials_body(std::string_view username, std::string_view password);

}  // namespace client::ecs::login
