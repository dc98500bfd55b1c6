#include "engine/net/resolve_plugin.hpp"

#include "engine/core/system.hpp"

namespace engine::net {

void NameResolverPlugin::build(App& app) {
    app.insert_resource(NameResolver(function_));
    app.add_message<NameLookupAnswer>();
    app.add_system<publish_name_lookups>(Phase::FixedUpdate);
}

void publish_name_lookups(SystemContext& cx) {
    auto resolver = cx.resource_mut<NameResolver>();
    if (resolver.read().pending() == 0) return;
    for (NameLookupAnswer& answer : resolver.bypass_change_detection().poll()) cx.write(std::move(answer));
}

}  // namespace engine::net
