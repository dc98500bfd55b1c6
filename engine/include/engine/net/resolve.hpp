#pragma once
// Name resolution through the operating system (getaddrinfo). Blocks while the resolver works.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/net/quic.hpp"

namespace engine::net {

/// Every UDP address of `host` (a name or an IP literal) with `port`, in the resolver's order; the system's
/// error text when resolution fails. An empty host fails.
std::variant<std::vector<SocketAddress>, std::string> resolve(std::string_view host, std::uint16_t port);

}  // namespace engine::net
