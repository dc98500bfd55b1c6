#pragma once
// The QUIC client as an engine feature: a resource with the client's operations, its reports as messages.

#include "engine/core/app.hpp"
#include "engine/net/quic.hpp"

namespace engine::net {

/// Adds the resource `QuicClient` (open, list, close connections; send and receive messages on the default
/// connection), the messages `QuicConnectionEstablished`, `QuicConnectionFailed` and `QuicConnectionLost`, and
/// the system `publish_quic_events` (FixedUpdate, ahead of systems registered after the plugin: the worker's
/// reports become those messages at the start of each fixed step, so fixed-step readers never miss one).
class QuicClientPlugin : public Plugin {
public:
    explicit QuicClientPlugin(QuicClientConfig config = QuicClientConfig::from_environment())
        : config_(std::move(config)) {}
    void build(App& app) override;

private:
    QuicClientConfig config_;
};

/// Writes every report of the worker since the last run as its message.
void publish_quic_events(SystemContext& cx);

}  // namespace engine::net
