#include "engine/net/resolve.hpp"

#include <netdb.h>

namespace engine::net {

std::variant<std::vector<SocketAddress>, std::string> resolve(std::string_view host, std::uint16_t port) {
    if (host.empty()) return std::string("empty host name");
    const std::string name(host);
    const std::string service = std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (const int rv = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &list); rv != 0)
        return std::string(gai_strerror(rv));
    std::vector<SocketAddress> out;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (auto s = SocketAddress::from_sockaddr(a->ai_addr, a->ai_addrlen)) out.push_back(*s);
    }
    ::freeaddrinfo(list);
    return out;
}

}  // namespace engine::net
