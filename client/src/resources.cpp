#include "resources.hpp"

#include <algorithm>
#include <cctype>

namespace client::resources {

void push_message(MessageBuffer& buffer, Message message) {
    while (buffer.messages.size() >= MESSAGE_BUFFER_CAPACITY) buffer.messages.pop_back();
    buffer.messages.push_front(std::move(message));
}

std::variant<AssetsFormat, ConfigError> AssetsFormat::parse(std::string_view text) {
    std::string word(text);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (word == "folder") return AssetsFormat(Folder);
    if (word == "zip") return AssetsFormat(Zip);
    return ConfigError::parse_config("Possible asset format: Folder or Zip");
}

void ServerState::clear() {
    players.clear();
    planets.clear();
    ships.clear();
    torpedos.clear();
    phasers.clear();
    spatial_force.clear();
}

bool ServerState::empty() const {
    return players.empty() && planets.empty() && ships.empty() && torpedos.empty() && phasers.empty() &&
           spatial_force.empty();
}

}  // namespace client::resources
