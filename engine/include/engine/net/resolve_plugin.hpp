#pragma once
// Name lookups as an engine feature: start one through the resource, its answer arrives as a message.

#include "engine/core/app.hpp"
#include "engine/net/resolve.hpp"

namespace engine::net {

/// Adds the resource `NameResolver` (start lookups with `lookup`), the message `NameLookupAnswer` and the system
/// `publish_name_lookups` (FixedUpdate, ahead of systems registered after the plugin, like the QUIC reports).
class NameResolverPlugin : public Plugin {
public:
    explicit NameResolverPlugin(NameResolver::Function function = resolve) : function_(std::move(function)) {}
    void build(App& app) override;

private:
    NameResolver::Function function_;
};

/// Writes every answer finished since the last run as a `NameLookupAnswer` message.
void publish_name_lookups(SystemContext& cx);

}  // namespace engine::net
