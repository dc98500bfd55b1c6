#include "resources.hpp"

namespace client::resources {

void push_message(MessageBuffer& buffer, Message message) {
    while (buffer.messages.size() >= MESSAGE_BUFFER_CAPACITY) buffer.messages.pop_back();
    buffer.messages.push_front(std::move(message));
}

}  // namespace client::resources
