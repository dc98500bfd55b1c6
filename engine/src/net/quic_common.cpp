// QUIC helpers shared by the client and the test server; the ngtcp2 0.12 spellings live here only.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gnutls/crypto.h>
#include <gnutls/gnutls.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "engine/net/quic_internal.hpp"

namespace engine::net {

std::optional<SocketAddress> SocketAddress::parse(std::string_view ip, std::uint16_t port) {
    const std::string text(ip);
    SocketAddress a;
    sockaddr_in v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        std::memcpy(&a.storage_, &v4, sizeof v4);
        a.size_ = sizeof v4;
        return a;
    }
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        std::memcpy(&a.storage_, &v6, sizeof v6);
        a.size_ = sizeof v6;
        return a;
    }
    return std::nullopt;
}

SocketAddress SocketAddress::unspecified_like(const SocketAddress& other) {
    return *parse(other.is_ipv6() ? "::" : "0.0.0.0", 0);
}

std::optional<SocketAddress> SocketAddress::from_sockaddr(const sockaddr* addr, socklen_t len) {
    if (addr == nullptr) return std::nullopt;
    if ((addr->sa_family == AF_INET && len >= sizeof(sockaddr_in)) ||
        (addr->sa_family == AF_INET6 && len >= sizeof(sockaddr_in6))) {
        SocketAddress a;
        a.size_ = addr->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        std::memcpy(&a.storage_, addr, a.size_);
        return a;
    }
    return std::nullopt;
}

bool SocketAddress::is_ipv6() const {
    return storage_.ss_family == AF_INET6;
}

std::uint16_t SocketAddress::port() const {
    if (is_ipv6()) return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage_)->sin_port);
}

std::string SocketAddress::to_string() const {
    char buf[INET6_ADDRSTRLEN] = {};
    if (is_ipv6()) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&storage_)->sin6_addr, buf, sizeof buf);
        return "[" + std::string(buf) + "]:" + std::to_string(port());
    }
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&storage_)->sin_addr, buf, sizeof buf);
    return std::string(buf) + ":" + std::to_string(port());
}

bool SocketAddress::operator==(const SocketAddress& other) const {
    return size_ == other.size_ && std::memcmp(&storage_, &other.storage_, size_) == 0;
}

}  // namespace engine::net

namespace engine::net::detail {

ngtcp2_tstamp now() {
    return static_cast<ngtcp2_tstamp>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void random_bytes(std::uint8_t* out, std::size_t len) {
    gnutls_rnd(GNUTLS_RND_RANDOM, out, len);
}

void rand_callback(std::uint8_t* dest, std::size_t destlen, const ngtcp2_rand_ctx*) {
    random_bytes(dest, destlen);
}

int new_connection_id_callback(ngtcp2_conn*, ngtcp2_cid* cid, std::uint8_t* token, std::size_t cidlen, void*) {
    cid->datalen = cidlen;
    random_bytes(cid->data, cidlen);
    random_bytes(token, NGTCP2_STATELESS_RESET_TOKENLEN);
    return 0;
}

ngtcp2_callbacks base_callbacks(bool server) {
    ngtcp2_callbacks cb{};
    if (server) {
        cb.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
    } else {
        cb.client_initial = ngtcp2_crypto_client_initial_cb;
        cb.recv_retry = ngtcp2_crypto_recv_retry_cb;
    }
    cb.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
    cb.encrypt = ngtcp2_crypto_encrypt_cb;
    cb.decrypt = ngtcp2_crypto_decrypt_cb;
    cb.hp_mask = ngtcp2_crypto_hp_mask_cb;
    cb.rand = rand_callback;
    cb.get_new_connection_id = new_connection_id_callback;
    cb.update_key = ngtcp2_crypto_update_key_cb;
    cb.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    cb.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    cb.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    cb.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    return cb;
}

ngtcp2_transport_params datagram_transport_params(std::chrono::milliseconds idle_timeout) {
    ngtcp2_transport_params p;
    ngtcp2_transport_params_default(&p);
    p.initial_max_streams_bidi = 0;
    p.initial_max_streams_uni = 0;
    p.initial_max_data = 1 << 20;
    p.max_idle_timeout = static_cast<ngtcp2_duration>(idle_timeout.count()) * NGTCP2_MILLISECONDS;
    p.max_datagram_frame_size = 65535;
    return p;
}

std::variant<int, std::string> open_udp_socket(const SocketAddress& local, const SocketAddress* remote,
                                               int buffer_bytes) {
    const int fd = ::socket(local.data()->sa_family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("socket: ") + std::strerror(errno);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer_bytes, sizeof buffer_bytes);
    if (local.is_ipv6()) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (::bind(fd, local.data(), local.size()) != 0) {
        std::string e = "bind " + local.to_string() + ": " + std::strerror(errno);
        ::close(fd);
        return e;
    }
    if (remote != nullptr && ::connect(fd, remote->data(), remote->size()) != 0) {
        std::string e = "connect " + remote->to_string() + ": " + std::strerror(errno);
        ::close(fd);
        return e;
    }
    return fd;
}

std::optional<SocketAddress> local_address(int fd) {
    sockaddr_storage s{};
    socklen_t len = sizeof s;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&s), &len) != 0) return std::nullopt;
    return SocketAddress::from_sockaddr(reinterpret_cast<sockaddr*>(&s), len);
}

ngtcp2_ssize write_application_close(ngtcp2_conn* conn, ngtcp2_path* path, std::uint8_t* buf, std::size_t len,
                                     std::uint64_t code, const std::string& reason, ngtcp2_tstamp ts) {
    ngtcp2_connection_close_error ccerr;
    ngtcp2_connection_close_error_default(&ccerr);
    ngtcp2_connection_close_error_set_application_error(
        &ccerr, code, reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size());
    return ngtcp2_conn_write_connection_close(conn, path, nullptr, buf, len, &ccerr, ts);
}

ngtcp2_ssize write_error_close(ngtcp2_conn* conn, ngtcp2_path* path, std::uint8_t* buf, std::size_t len, int liberr,
                               ngtcp2_tstamp ts) {
    ngtcp2_connection_close_error ccerr;
    ngtcp2_connection_close_error_default(&ccerr);
    if (liberr == NGTCP2_ERR_CRYPTO) {
        ngtcp2_connection_close_error_set_transport_error_tls_alert(&ccerr, ngtcp2_conn_get_tls_alert(conn), nullptr,
                                                                    0);
    } else {
        ngtcp2_connection_close_error_set_transport_error_liberr(&ccerr, liberr, nullptr, 0);
    }
    return ngtcp2_conn_write_connection_close(conn, path, nullptr, buf, len, &ccerr, ts);
}

std::string peer_close_reason(ngtcp2_conn* conn) {
    ngtcp2_connection_close_error ccerr;
    ngtcp2_conn_get_connection_close_error(conn, &ccerr);
    if (ccerr.reason == nullptr || ccerr.reasonlen == 0) return {};
    return {reinterpret_cast<const char*>(ccerr.reason), ccerr.reasonlen};
}

std::string transport_error_name(std::uint64_t code) {
    static constexpr const char* kNames[] = {
        "NO_ERROR",
        "INTERNAL_ERROR",
        "CONNECTION_REFUSED",
        "FLOW_CONTROL_ERROR",
        "STREAM_LIMIT_ERROR",
        "STREAM_STATE_ERROR",
        "FINAL_SIZE_ERROR",
        "FRAME_ENCODING_ERROR",
        "TRANSPORT_PARAMETER_ERROR",
        "CONNECTION_ID_LIMIT_ERROR",
        "PROTOCOL_VIOLATION",
        "INVALID_TOKEN",
        "APPLICATION_ERROR",
        "CRYPTO_BUFFER_EXCEEDED",
        "KEY_UPDATE_ERROR",
        "AEAD_LIMIT_REACHED",
        "NO_VIABLE_PATH",
    };
    if (code < std::size(kNames)) return kNames[code];
    if (code >= 0x100 && code <= 0x1ff) {
        const char* alert = gnutls_alert_get_strname(static_cast<gnutls_alert_description_t>(code - 0x100));
        std::string name = alert != nullptr ? alert : std::to_string(code - 0x100);
        if (name.starts_with("GNUTLS_A_")) name.erase(0, 9);
        return "CRYPTO_ERROR (" + name + ")";
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(code));
    return std::string("transport error ") + hex;
}

std::string peer_close_code(ngtcp2_conn* conn) {
    ngtcp2_connection_close_error ccerr;
    ngtcp2_conn_get_connection_close_error(conn, &ccerr);
    switch (ccerr.type) {
        case NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_TRANSPORT:
            return ccerr.error_code == 0 ? std::string() : transport_error_name(ccerr.error_code);
        case NGTCP2_CONNECTION_CLOSE_ERROR_CODE_TYPE_APPLICATION:
            return ccerr.error_code == 0 ? std::string() : "application error " + std::to_string(ccerr.error_code);
        default:
            return {};
    }
}

bool is_closing(ngtcp2_conn* conn) {
    return ngtcp2_conn_is_in_closing_period(conn) != 0 || ngtcp2_conn_is_in_draining_period(conn) != 0;
}

std::string error_text(int liberr) {
    return ngtcp2_strerror(liberr);
}

}  // namespace engine::net::detail
