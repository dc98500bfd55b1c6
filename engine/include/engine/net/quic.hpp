#pragma once
// QUIC client (ngtcp2 + GnuTLS) that carries one encoded message per DATAGRAM frame, ALPN "kelva/1".
// A worker thread owns the sockets and connections; the caller only touches bounded queues and never blocks.

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::net {

/// The application protocol spoken with the game server.
inline constexpr std::string_view kGameAlpn = "kelva/1";

/// Largest message `send_message` takes: what fits one DATAGRAM frame in a 1200-byte packet (less when the
/// peer announces a smaller DATAGRAM frame size).
inline constexpr std::size_t kMaxDatagramMessage = 1100;

/// An IPv4 or IPv6 address with a port.
class SocketAddress {
public:
    /// Parses an IP address in text form (IPv4 dotted or IPv6, without brackets); none for anything else.
    static std::optional<SocketAddress> parse(std::string_view ip, std::uint16_t port);
    /// The unspecified address (0.0.0.0 or ::) of the same family as `other`, port 0.
    static SocketAddress unspecified_like(const SocketAddress& other);
    /// From a socket API address; none for other families.
    static std::optional<SocketAddress> from_sockaddr(const sockaddr* addr, socklen_t len);

    bool is_ipv6() const;
    std::uint16_t port() const;
    /// "127.0.0.1:4433" or "[::1]:4433".
    std::string to_string() const;
    const sockaddr* data() const { return reinterpret_cast<const sockaddr*>(&storage_); }
    socklen_t size() const { return size_; }
    bool operator==(const SocketAddress& other) const;

private:
    sockaddr_storage storage_{};
    socklen_t size_ = 0;
};

using ConnectionId = std::uint64_t;
using ChannelId = std::uint8_t;

enum class ChannelKind : std::uint8_t {
    Unreliable,  // DATAGRAM frames: no delivery guarantee, no ordering
    Reliable,    // not offered by this client
};

/// The send channels of a connection, numbered from 0.
struct ChannelsConfiguration {
    std::vector<ChannelKind> channels;
    /// Exactly one unreliable channel, the only configuration this client accepts.
    static ChannelsConfiguration single_unreliable() { return {{ChannelKind::Unreliable}}; }
};

/// Standard certificate verification: the trust store (system, or the CA bundle named by SSL_CERT_FILE)
/// and the server name, which is the host the caller connects to (a DNS name or an IP address in text form).
struct CertificateVerification {
    std::string server_name;
};

struct QuicError {
    std::string text;
};

struct QuicConnectionEstablished {
    ConnectionId id = 0;
};
struct QuicConnectionFailed {
    ConnectionId id = 0;
    std::string error;
};
struct QuicConnectionLost {
    ConnectionId id = 0;
};
using QuicEvent = std::variant<QuicConnectionEstablished, QuicConnectionFailed, QuicConnectionLost>;

struct QuicClientConfig {
    /// A connection with no packet from the peer for this long is lost (or, during the handshake, failed).
    std::chrono::milliseconds idle_timeout{5000};
    /// A quiet connection sends a keep-alive packet after this long.
    std::chrono::milliseconds keep_alive{500};
    /// Messages held per direction and connection; a full send queue refuses, a full receive queue drops.
    std::size_t max_queued_messages = 8192;
    /// CA bundle to trust instead of the system store.
    std::optional<std::string> ca_bundle;

    /// Defaults, with `ca_bundle` taken from the standard SSL_CERT_FILE variable when it is set.
    static QuicClientConfig from_environment();
};

/// Connection counters, for tests and diagnostics.
struct QuicConnectionStats {
    std::uint64_t sent = 0;              // messages handed to QUIC
    std::uint64_t received = 0;          // messages taken from QUIC
    std::uint64_t dropped_incoming = 0;  // messages lost to a full receive queue
};

class QuicClient {
public:
    explicit QuicClient(QuicClientConfig config = QuicClientConfig::from_environment());
    ~QuicClient();  // closes every connection
    QuicClient(const QuicClient&) = delete;
    QuicClient& operator=(const QuicClient&) = delete;
    QuicClient(QuicClient&&) noexcept;
    QuicClient& operator=(QuicClient&&) noexcept;

    /// Opens a connection from `local` to `server`; it becomes the default connection. The handshake runs on the
    /// worker and ends in an established or failed event. Errors: refused channel configuration, socket or TLS set-up.
    std::variant<ConnectionId, QuicError> open_connection(const SocketAddress& server, const SocketAddress& local,
                                                          const CertificateVerification& verification,
                                                          const ChannelsConfiguration& channels);
    /// Sets the channel `send_message` uses on that connection; error for an unknown connection or channel.
    std::optional<QuicError> set_default_channel(ConnectionId id, ChannelId channel);
    /// Ids of every connection not yet closed by `close_connection`, oldest first (lost and failed ones included).
    std::vector<ConnectionId> connection_ids() const;
    /// Closes a connection (the peer is told) and forgets it; no event follows. Unknown ids are ignored.
    void close_connection(ConnectionId id);
    /// The connection opened last, while it is not closed.
    std::optional<ConnectionId> default_connection() const;
    /// Whether the default connection exists and its handshake completed and it is not lost.
    bool is_connected() const;
    /// Queues one message on the default channel of the default connection; the error, or none when queued.
    std::optional<QuicError> send_message(std::span<const std::uint8_t> message);
    /// The next message received on channel 0 of the default connection, in arrival order; none when empty.
    std::optional<std::vector<std::uint8_t>> receive_message();
    /// Established, failed and lost reports since the last call, in order; none of a connection closed by
    /// `close_connection`, even one made just before the close.
    std::vector<QuicEvent> poll_events();
    /// Counters of a connection; none for an unknown id.
    std::optional<QuicConnectionStats> stats(ConnectionId id) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
