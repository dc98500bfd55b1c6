#pragma once
// Not API: QUIC helpers shared by the client and the test server. Every call whose name differs between
// ngtcp2 0.12 and 1.x (connection-close errors, closing period) lives behind these functions.

#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/net/quic.hpp"

namespace engine::net::detail {

/// TLS 1.3 only, the QUIC cipher suites, no middlebox compatibility mode.
inline constexpr const char* kTlsPriority =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:%DISABLE_TLS13_COMPAT_MODE";

/// Largest UDP payload read or written.
inline constexpr std::size_t kMaxUdpPayload = 65527;

/// Monotonic time in nanoseconds, the clock every ngtcp2 call gets.
ngtcp2_tstamp now();

/// Cryptographically random bytes.
void random_bytes(std::uint8_t* out, std::size_t len);

/// ngtcp2's random callback over `random_bytes`.
void rand_callback(std::uint8_t* dest, std::size_t destlen, const ngtcp2_rand_ctx* ctx);

/// New connection id callback: random id and stateless reset token.
int new_connection_id_callback(ngtcp2_conn* conn, ngtcp2_cid* cid, std::uint8_t* token, std::size_t cidlen, void* user);

/// Callbacks every endpoint needs (crypto helper, random, connection ids); the caller adds its own.
ngtcp2_callbacks base_callbacks(bool server);

/// Transport parameters for a datagram-only connection with the given idle timeout.
ngtcp2_transport_params datagram_transport_params(std::chrono::milliseconds idle_timeout);

/// Opens a non-blocking UDP socket bound to `local` with enlarged buffers; connected to `remote` when given.
/// Returns the descriptor or the error text.
std::variant<int, std::string> open_udp_socket(const SocketAddress& local, const SocketAddress* remote,
                                               int buffer_bytes);

/// The address a socket is bound to.
std::optional<SocketAddress> local_address(int fd);

/// Writes a CONNECTION_CLOSE with the application error `code` and `reason` into `buf`; bytes written or < 0.
ngtcp2_ssize write_application_close(ngtcp2_conn* conn, ngtcp2_path* path, std::uint8_t* buf, std::size_t len,
                                     std::uint64_t code, const std::string& reason, ngtcp2_tstamp ts);

/// Writes a CONNECTION_CLOSE for the library error `liberr` into `buf`; bytes written or < 0.
ngtcp2_ssize write_error_close(ngtcp2_conn* conn, ngtcp2_path* path, std::uint8_t* buf, std::size_t len, int liberr,
                               ngtcp2_tstamp ts);

/// The reason the peer gave in its CONNECTION_CLOSE, as text ("" when it gave none).
std::string peer_close_reason(ngtcp2_conn* conn);

/// The name of the error code in the peer's CONNECTION_CLOSE: a transport error's name ("PROTOCOL_VIOLATION",
/// "CRYPTO_ERROR (no_application_protocol)"), "application error <n>", or "" for NO_ERROR and a clean
/// application close with code 0.
std::string peer_close_code(ngtcp2_conn* conn);

/// The name of a QUIC transport error code ("CRYPTO_ERROR (<TLS alert>)" for 0x100 to 0x1ff; hex when unknown).
std::string transport_error_name(std::uint64_t code);

/// Whether the connection is closing or draining.
bool is_closing(ngtcp2_conn* conn);

/// ngtcp2 error code as text.
std::string error_text(int liberr);

}  // namespace engine::net::detail
