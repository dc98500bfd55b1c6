// Reads arbitrary bytes as every lobby and account answer. Whatever the bytes, each reader ends with a
// value or a non-empty error text, and the settings of a lobby that was read come back the same from the
// settings body written for them.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ecs/lobby/json.hpp"
#include "ecs/login/token.hpp"

namespace {

template <class T>
void check(const std::variant<T, std::string>& result) {
    if (const auto* error = std::get_if<std::string>(&result); error && error->empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    namespace json = client::ecs::lobby::json;
    check(json::read_lobby_list(text));
    check(json::read_lobby_payload(text));
    check(json::read_lobby_settings(text));
    check(client::ecs::login::read_json_token(text));
    auto lobby = json::read_lobby(text);
    check(lobby);
    if (const auto* l = std::get_if<client::resources::Lobby>(&lobby)) {
        auto again = json::read_lobby_settings(json::settings_body(l->settings));
        const auto* s = std::get_if<client::resources::LobbySettings>(&again);
        if (s == nullptr || !(*s == l->settings)) std::abort();
    }
    return 0;
}
