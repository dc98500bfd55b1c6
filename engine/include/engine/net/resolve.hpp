#pragma once
// Name resolution through the operating system (getaddrinfo): a blocking call, and a non-blocking lookup service
// whose answers the engine feature publishes as messages.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/net/quic.hpp"

namespace engine::net {

/// Every UDP address of a host, in the resolver's order, or the system's error text.
using ResolveResult = std::variant<std::vector<SocketAddress>, std::string>;

/// Every UDP address of `host` (a name or an IP literal) with `port`, in the resolver's order; the system's
/// error text when resolution fails. An empty host fails. Blocks while the resolver works.
ResolveResult resolve(std::string_view host, std::uint16_t port);

using LookupId = std::uint64_t;

/// The answer to one lookup.
struct NameLookupAnswer {
    LookupId id = 0;
    std::string host;
    std::uint16_t port = 0;
    ResolveResult result;
};

/// Runs lookups off the calling thread, one worker thread per lookup; `lookup` and `poll` never block. A lookup
/// still running when the resolver is destroyed finishes on its own and its answer is dropped.
class NameResolver {
public:
    using Function = std::function<ResolveResult(std::string_view host, std::uint16_t port)>;
    /// `function` does the resolving (default: `resolve`); tests put a slow or scripted one in.
    explicit NameResolver(Function function = resolve);
    ~NameResolver();
    NameResolver(NameResolver&&) noexcept;
    NameResolver& operator=(NameResolver&&) noexcept;

    /// Starts resolving `host` and `port`; the answer carries the returned id.
    LookupId lookup(std::string_view host, std::uint16_t port);
    /// Answers finished since the last call, in the order they finished.
    std::vector<NameLookupAnswer> poll();
    /// Lookups started and not yet returned by `poll`.
    std::size_t pending() const;

private:
    struct Shared;
    Function function_;
    std::shared_ptr<Shared> shared_;
    LookupId next_id_ = 1;
    std::size_t pending_ = 0;
};

}  // namespace engine::net
