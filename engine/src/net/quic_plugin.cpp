#include "engine/net/quic_plugin.hpp"

#include "engine/core/system.hpp"

namespace engine::net {

void QuicClientPlugin::build(App& app) {
    app.insert_resource(QuicClient(config_));
    app.add_message<QuicConnectionEstablished>();
    app.add_message<QuicConnectionFailed>();
    app.add_message<QuicConnectionLost>();
    // The connection systems that read the reports run on fixed steps, and a frame may run none: publishing at the
    // start of each step keeps a report from expiring before a fixed step could read it.
    app.add_system<publish_quic_events>(Phase::FixedUpdate);
}

void publish_quic_events(SystemContext& cx) {
    std::vector<QuicEvent> events = cx.resource_mut<QuicClient>().bypass_change_detection().poll_events();
    for (QuicEvent& e : events) {
        std::visit([&cx](auto&& event) { cx.write(std::move(event)); }, std::move(e));
    }
}

}  // namespace engine::net
