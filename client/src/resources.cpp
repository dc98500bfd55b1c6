#include "resources.hpp"

namespace client::resources {

void push_message(MessageBuffer& buffer, Message message) {
    while (buffer.messages.size() >= MESSAGE_BUFFER_CAPACITY) buffer.messages.pop_back();
    buffer.messages.push_front(std::move(message));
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
