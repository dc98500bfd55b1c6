#include "engine/net/resolve.hpp"

#include <netdb.h>

#include <deque>
#include <mutex>
#include <thread>

namespace engine::net {

ResolveResult resolve(std::string_view host, std::uint16_t port) {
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

// The answers' inbox; lookup threads hold it until they have delivered.
struct NameResolver::Shared {
    std::mutex mutex;
    std::deque<NameLookupAnswer> answers;
};

NameResolver::NameResolver(Function function) : function_(std::move(function)), shared_(std::make_shared<Shared>()) {}
NameResolver::~NameResolver() = default;
NameResolver::NameResolver(NameResolver&&) noexcept = default;
NameResolver& NameResolver::operator=(NameResolver&&) noexcept = default;

LookupId NameResolver::lookup(std::string_view host, std::uint16_t port) {
    const LookupId id = next_id_++;
    ++pending_;
    std::thread([shared = shared_, function = function_, id, host = std::string(host), port] {
        NameLookupAnswer answer{id, host, port, function(host, port)};
        std::lock_guard lock(shared->mutex);
        shared->answers.push_back(std::move(answer));
    }).detach();
    return id;
}

std::vector<NameLookupAnswer> NameResolver::poll() {
    std::vector<NameLookupAnswer> out;
    {
        std::lock_guard lock(shared_->mutex);
        out.assign(std::make_move_iterator(shared_->answers.begin()), std::make_move_iterator(shared_->answers.end()));
        shared_->answers.clear();
    }
    pending_ -= std::min(pending_, out.size());
    return out;
}

std::size_t NameResolver::pending() const {
    return pending_;
}

}  // namespace engine::net
