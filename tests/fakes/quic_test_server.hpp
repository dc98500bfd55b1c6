#pragma once
// A QUIC server on loopback for tests (same library and TLS set-up as the client): accepts any number of
// peers speaking ALPN "kelva/1", hands every received datagram to a handler and sends datagrams back.
// Handlers run on the server's own thread; `send` may be called from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/quic.hpp"

namespace fakes {

using PeerId = std::uint64_t;

struct QuicTestServerOptions {
    std::string host = "127.0.0.1";  // or "::1"
    std::uint16_t port = 0;          // 0: an ephemeral port
    std::string cert_file;
    std::string key_file;
    std::chrono::milliseconds idle_timeout{5000};
    std::chrono::milliseconds tick{0};  // period of the tick handler; 0: no ticks
    bool datagrams = true;              // false: advertise no DATAGRAM support (a server of another protocol)
    std::uint64_t max_datagram_frame_size = 65535;  // the DATAGRAM frame size announced when `datagrams`
    std::string alpn{engine::net::kGameAlpn};       // the only protocol accepted; another refuses the client
};

struct QuicTestServerHandlers {
    std::function<void(PeerId)> connected;                                // handshake completed
    std::function<void(PeerId, std::span<const std::uint8_t>)> datagram;  // one received message
    std::function<void(PeerId)> disconnected;                             // closed, timed out or dropped
    std::function<void()> tick;                                           // every `tick` period
};

class QuicTestServer {
public:
    /// Binds and starts; the error text when the socket or the certificate cannot be set up.
    static std::variant<std::unique_ptr<QuicTestServer>, std::string> start(const QuicTestServerOptions& options,
                                                                            QuicTestServerHandlers handlers);
    ~QuicTestServer();

    std::uint16_t port() const;
    /// Where clients connect to.
    engine::net::SocketAddress address() const;

    /// Queues one message to a peer; unknown peers are ignored.
    void send(PeerId peer, std::vector<std::uint8_t> message);
    /// Queues one message to every established peer.
    void broadcast(const std::vector<std::uint8_t>& message);
    /// Peers whose handshake completed and who are still connected.
    std::vector<PeerId> peers() const;
    /// Silent: every received packet is dropped and nothing is sent, as if the server had vanished.
    void set_silent(bool silent);
    /// Sends CONNECTION_CLOSE with `reason` to every peer and forgets them.
    void close_peers(const std::string& reason);
    /// Stops at once without telling the peers. Idempotent.
    void stop();

    struct Impl;

private:
    explicit QuicTestServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace fakes
