// QUIC client: one worker thread per client owns every socket and ngtcp2 connection.
//
// Worker loop steps:
//   1. adopt_new_connections  take connections prepared by open_connection
//   2. close_requested        send CONNECTION_CLOSE for connections the caller closed, and forget them
//   3. flush                  write handshake/ack/keep-alive packets and queued datagrams until back-pressure
//   4. wait                   poll the sockets and the wake-up descriptor until the earliest ngtcp2 timer
//   5. read                   feed every received packet to its connection
//   6. expire                 run ngtcp2 timers (retransmission, idle timeout, keep-alive)
// A connection that ends reports failed (before its handshake completed) or lost (after), once.

#include <gnutls/x509.h>
#include <netinet/in.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/net/quic.hpp"
#include "engine/net/quic_internal.hpp"

namespace engine::net {

QuicClientConfig QuicClientConfig::from_environment() {
    QuicClientConfig config;
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') config.ca_bundle = file;
    return config;
}

namespace {

constexpr int kClientSocketBuffer = 1 << 20;
constexpr std::size_t kMaxEvents = 1024;
// Limits one connection's turn, so that a long send queue cannot hold up the others or the reading
// of packets.
constexpr int kPacketsPerFlush = 256;

// Moves from Connecting to Established to Closed, or straight to Closed if the handshake fails.
// After creation only the worker changes it.
enum class ConnState : std::uint8_t { Connecting, Established, Closed };

// What the game thread and the worker share about one connection.
struct Shared {
    explicit Shared(ConnectionId i) : id(i) {}
    const ConnectionId id;
    std::atomic<ConnState> state{ConnState::Connecting};
    // Largest message the peer takes in one DATAGRAM frame; set before the state becomes Established.
    std::atomic<std::size_t> max_message{kMaxDatagramMessage};
    std::atomic<bool> close_requested{false};
    std::mutex mutex;  // guards `out` and `in`
    std::deque<std::vector<std::uint8_t>> out;
    std::deque<std::vector<std::uint8_t>> in;
    std::atomic<std::uint64_t> sent{0};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> dropped_incoming{0};
};

struct Worker;

// One connection, owned by the worker once adopted.
struct Connection {
    std::shared_ptr<Shared> shared;
    Worker* worker = nullptr;
    int fd = -1;
    SocketAddress local;
    SocketAddress remote;
    ngtcp2_path path{};
    ngtcp2_conn* conn = nullptr;
    gnutls_session_t session = nullptr;
    ngtcp2_crypto_conn_ref ref{};
    std::optional<std::vector<std::uint8_t>> sending;
    std::uint64_t datagram_id = 0;
    bool handshake_done = false;
    std::size_t max_incoming = 0;
    std::string verify_name;               // outlives the session that verifies against it
    std::vector<unsigned char> verify_ip;  // raw address bytes when the name is an IP literal
    gnutls_typed_vdata_st verify_data{};
    std::string refusal;  // why on_handshake_completed refused the peer

    ~Connection() {
        if (conn != nullptr) ngtcp2_conn_del(conn);
        if (session != nullptr) gnutls_deinit(session);
        if (fd >= 0) ::close(fd);
    }
};

ngtcp2_conn* get_conn(ngtcp2_crypto_conn_ref* ref) {
    return static_cast<Connection*>(ref->user_data)->conn;
}

std::string verification_text(gnutls_session_t session) {
    const unsigned status = gnutls_session_get_verify_cert_status(session);
    if (status == 0) return {};
    gnutls_datum_t out{};
    if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &out, 0) != 0)
        return "certificate rejected";
    std::string text(reinterpret_cast<const char*>(out.data), out.size);
    gnutls_free(out.data);
    return text;
}

}  // namespace

namespace {

// Worker-side state and steps; the game thread reaches it only through `mutex`-guarded members and `wake`.
struct Worker {
    QuicClientConfig config;
    int wake_fd = -1;
    std::atomic<bool> stopping{false};

    std::mutex mutex;  // guards `incoming` and `events`
    std::vector<std::unique_ptr<Connection>> incoming;
    std::deque<QuicEvent> events;

    std::vector<std::unique_ptr<Connection>> live;  // worker thread only

    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
    }

    void report(QuicEvent e) {
        std::lock_guard lock(mutex);
        if (events.size() >= kMaxEvents) events.pop_front();
        events.push_back(std::move(e));
    }

    void run() {
        std::vector<pollfd> fds;
        while (!stopping) {
            adopt_new_connections();
            close_requested();
            bool more = false;
            for (auto& c : live) more |= flush(*c);
            remove_ended();
            wait(fds, more);
            const ngtcp2_tstamp ts = detail::now();
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLERR)) != 0 && i - 1 < live.size()) read(*live[i - 1]);
            }
            for (auto& c : live) expire(*c, ts);
            remove_ended();
        }
        for (auto& c : live) send_close(*c);
        live.clear();
    }

    void adopt_new_connections() {
        std::lock_guard lock(mutex);
        for (auto& c : incoming) live.push_back(std::move(c));
        incoming.clear();
    }

    void close_requested() {
        for (auto& c : live) {
            if (c->shared->close_requested && c->conn != nullptr) {
                send_close(*c);
                end_quietly(*c);
            }
        }
    }

    void remove_ended() {
        live.erase(std::remove_if(live.begin(), live.end(), [](const auto& c) { return c->conn == nullptr; }),
                   live.end());
    }

    void wait(std::vector<pollfd>& fds, bool more) {
        fds.assign(1, pollfd{wake_fd, POLLIN, 0});
        ngtcp2_tstamp expiry = std::numeric_limits<ngtcp2_tstamp>::max();
        for (auto& c : live) {
            fds.push_back(pollfd{c->fd, POLLIN, 0});
            expiry = std::min(expiry, ngtcp2_conn_get_expiry(c->conn));
        }
        int timeout_ms = 1000;
        if (more) {
            timeout_ms = 0;
        } else if (expiry != std::numeric_limits<ngtcp2_tstamp>::max()) {
            const ngtcp2_tstamp t = detail::now();
            timeout_ms = expiry <= t ? 0
                                     : static_cast<int>(std::min<ngtcp2_tstamp>(
                                           (expiry - t + NGTCP2_MILLISECONDS - 1) / NGTCP2_MILLISECONDS, 1000));
        }
        ::poll(fds.data(), fds.size(), timeout_ms);
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t v = 0;
            [[maybe_unused]] auto n = ::read(wake_fd, &v, sizeof v);
        }
    }

    // Takes the next queued message into `sending` unless one is already waiting there.
    static void next_message(Connection& c) {
        if (c.sending) return;
        std::lock_guard lock(c.shared->mutex);
        if (c.shared->out.empty()) return;
        c.sending = std::move(c.shared->out.front());
        c.shared->out.pop_front();
    }

    // Writes packets until ngtcp2 has nothing more or pushes back; true when it stopped on the packet budget.
    bool flush(Connection& c) {
        if (c.conn == nullptr) return false;
        std::uint8_t buf[1500];
        const ngtcp2_tstamp ts = detail::now();
        for (int packets = 0; packets < kPacketsPerFlush;) {
            ngtcp2_pkt_info pi{};
            ngtcp2_ssize n = 0;
            if (c.handshake_done) next_message(c);
            if (c.sending && c.handshake_done) {
                ngtcp2_vec v{c.sending->data(), c.sending->size()};
                int accepted = 0;
                n = ngtcp2_conn_writev_datagram(c.conn, &c.path, &pi, buf, sizeof buf, &accepted,
                                                NGTCP2_WRITE_DATAGRAM_FLAG_MORE, c.datagram_id++, &v, 1, ts);
                if (accepted != 0) {
                    c.sending.reset();
                    c.shared->sent.fetch_add(1, std::memory_order_relaxed);
                }
                if (n == NGTCP2_ERR_WRITE_MORE) continue;
                if (n == NGTCP2_ERR_INVALID_ARGUMENT) {  // larger than the peer takes: drop that one message
                    c.sending.reset();
                    continue;
                }
                // n == 0 with nothing accepted is back-pressure: the message stays in `sending`.
            } else {
                n = ngtcp2_conn_write_pkt(c.conn, &c.path, &pi, buf, sizeof buf, ts);
            }
            if (n < 0) {
                fail(c, static_cast<int>(n));
                return false;
            }
            if (n == 0) break;
            send_packet(c, buf, static_cast<std::size_t>(n));
            ++packets;
            if (packets == kPacketsPerFlush) {
                if (c.handshake_done) ngtcp2_conn_update_pkt_tx_time(c.conn, ts);
                return true;
            }
        }
        // Before the handshake completes pacing would use the default RTT and stall the first messages.
        if (c.handshake_done) ngtcp2_conn_update_pkt_tx_time(c.conn, ts);
        return false;
    }

    static void send_packet(Connection& c, const std::uint8_t* data, std::size_t len) {
        // A full socket buffer drops the packet; QUIC recovers what needs recovering.
        [[maybe_unused]] auto n = ::send(c.fd, data, len, MSG_DONTWAIT);
    }

    void read(Connection& c) {
        std::uint8_t buf[detail::kMaxUdpPayload];
        for (int i = 0; i < 1024 && c.conn != nullptr; ++i) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EINTR || errno == ECONNREFUSED)
                    continue;  // ICMP errors are not fatal: the idle timeout decides
                return;
            }
            ngtcp2_pkt_info pi{};
            const int rv = ngtcp2_conn_read_pkt(c.conn, &c.path, &pi, buf, static_cast<std::size_t>(n), detail::now());
            if (rv != 0) {
                on_read_error(c, rv);
                return;
            }
        }
    }

    void on_read_error(Connection& c, int rv) {
        if (rv == NGTCP2_ERR_DRAINING) {
            // "closed by the server", then the error code's name and the reason when the server gave them.
            std::string text = "closed by the server";
            const std::string code = detail::peer_close_code(c.conn);
            const std::string reason = detail::peer_close_reason(c.conn);
            if (!code.empty()) text += " with " + code;
            if (!reason.empty()) text += ": " + reason;
            end(c, text);
            return;
        }
        if (rv == NGTCP2_ERR_CRYPTO) {
            std::string why = verification_text(c.session);
            if (why.empty()) {
                const std::uint8_t alert = ngtcp2_conn_get_tls_alert(c.conn);
                const char* name = gnutls_alert_get_name(static_cast<gnutls_alert_description_t>(alert));
                why = name != nullptr ? name : "TLS error";
            }
            send_error_close(c, rv);
            end(c, "TLS handshake failed: " + why);
            return;
        }
        if (rv == NGTCP2_ERR_CALLBACK_FAILURE && !c.refusal.empty()) {
            send_error_close(c, rv);
            end(c, c.refusal);
            return;
        }
        if (rv == NGTCP2_ERR_DROP_CONN) {
            end(c, "connection dropped");
            return;
        }
        fail(c, rv);
    }

    void expire(Connection& c, ngtcp2_tstamp ts) {
        if (c.conn == nullptr || ngtcp2_conn_get_expiry(c.conn) > ts) return;
        const int rv = ngtcp2_conn_handle_expiry(c.conn, ts);
        if (rv == 0) return;
        if (rv == NGTCP2_ERR_IDLE_CLOSE) {
            end(c, c.handshake_done ? "idle timeout" : "no answer from the server");
        } else if (rv == NGTCP2_ERR_HANDSHAKE_TIMEOUT) {
            end(c, "handshake timed out");
        } else {
            fail(c, rv);
        }
    }

    void fail(Connection& c, int rv) {
        send_error_close(c, rv);
        end(c, detail::error_text(rv));
    }

    void send_error_close(Connection& c, int rv) {
        std::uint8_t buf[1500];
        const ngtcp2_ssize n = detail::write_error_close(c.conn, &c.path, buf, sizeof buf, rv, detail::now());
        if (n > 0) send_packet(c, buf, static_cast<std::size_t>(n));
    }

    // Tells the peer, also during the handshake (ngtcp2 then writes the close into the packet types the keys
    // allow; before the first packet there is nobody to tell and it writes nothing).
    void send_close(Connection& c) {
        if (c.conn == nullptr || detail::is_closing(c.conn)) return;
        std::uint8_t buf[1500];
        const ngtcp2_ssize n =
            detail::write_application_close(c.conn, &c.path, buf, sizeof buf, 0, "closed", detail::now());
        if (n > 0) send_packet(c, buf, static_cast<std::size_t>(n));
    }

    // Ends a connection with its one report: failed before the handshake completed, lost after.
    void end(Connection& c, const std::string& why) {
        if (!c.shared->close_requested) {
            if (c.handshake_done) {
                report(QuicConnectionLost{c.shared->id});
            } else {
                report(QuicConnectionFailed{c.shared->id, why});
            }
        }
        end_quietly(c);
    }

    static void end_quietly(Connection& c) {
        c.shared->state = ConnState::Closed;
        ngtcp2_conn_del(c.conn);
        c.conn = nullptr;
        gnutls_deinit(c.session);
        c.session = nullptr;
        ::close(c.fd);
        c.fd = -1;
    }
};

std::size_t varint_length(std::uint64_t n) {
    return n < 64 ? 1 : n < 16384 ? 2 : n < (1u << 30) ? 4 : 8;
}

// The largest payload of a DATAGRAM frame (type byte, length, payload) no larger than `frame_size`.
std::size_t largest_datagram_payload(std::uint64_t frame_size) {
    if (frame_size < 3) return 0;
    std::uint64_t n = frame_size - 2;
    while (n > 0 && 1 + varint_length(n) + n > frame_size) --n;
    return static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxDatagramMessage));
}

int on_handshake_completed(ngtcp2_conn*, void* user) {
    auto* c = static_cast<Connection*>(user);
    gnutls_datum_t proto{};
    if (gnutls_alpn_get_selected_protocol(c->session, &proto) != 0 ||
        std::string_view(reinterpret_cast<const char*>(proto.data), proto.size) != kGameAlpn) {
        c->refusal = "the server does not speak " + std::string(kGameAlpn);
        return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    const ngtcp2_transport_params* params = ngtcp2_conn_get_remote_transport_params(c->conn);
    if (params == nullptr || params->max_datagram_frame_size == 0) {
        c->refusal = "the server does not accept datagrams";
        return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    c->handshake_done = true;
    c->shared->max_message = largest_datagram_payload(params->max_datagram_frame_size);
    c->shared->state = ConnState::Established;
    c->worker->report(QuicConnectionEstablished{c->shared->id});
    return 0;
}

int on_datagram(ngtcp2_conn*, std::uint32_t, const std::uint8_t* data, std::size_t len, void* user) {
    auto* c = static_cast<Connection*>(user);
    Shared& s = *c->shared;
    std::lock_guard lock(s.mutex);
    if (s.in.size() >= c->max_incoming) {
        s.dropped_incoming.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    s.in.emplace_back(data, data + len);
    s.received.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

struct Entry {
    std::shared_ptr<Shared> shared;
    std::optional<ChannelId> default_channel;
    std::size_t channel_count = 0;
};

}  // namespace

struct QuicClient::Impl {
    Worker worker;
    std::thread thread;
    gnutls_certificate_credentials_t credentials = nullptr;
    std::string credentials_error;

    // Game thread only.
    ConnectionId next_id = 1;
    std::vector<Entry> entries;  // open connections, oldest first
    std::optional<ConnectionId> default_id;

    explicit Impl(QuicClientConfig config) {
        worker.config = std::move(config);
        worker.wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        thread = std::thread([this] { worker.run(); });
    }

    ~Impl() {
        worker.stopping = true;
        worker.wake();
        thread.join();
        worker.incoming.clear();  // connections never adopted; their sessions go before the credentials
        ::close(worker.wake_fd);
        if (credentials != nullptr) gnutls_certificate_free_credentials(credentials);
    }

    Entry* find(ConnectionId id) {
        auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.shared->id == id; });
        return it == entries.end() ? nullptr : &*it;
    }

    Entry* default_entry() { return default_id ? find(*default_id) : nullptr; }

    // Loads the trust store once: the CA bundle of the configuration, else the system store.
    bool load_credentials() {
        if (credentials != nullptr) return true;
        gnutls_certificate_credentials_t cred = nullptr;
        if (gnutls_certificate_allocate_credentials(&cred) != 0) {
            credentials_error = "cannot allocate TLS credentials";
            return false;
        }
        int rv = 0;
        if (worker.config.ca_bundle) {
            rv = gnutls_certificate_set_x509_trust_file(cred, worker.config.ca_bundle->c_str(), GNUTLS_X509_FMT_PEM);
        } else {
            rv = gnutls_certificate_set_x509_system_trust(cred);
        }
        if (rv <= 0) {
            credentials_error = worker.config.ca_bundle ? "cannot load CA bundle " + *worker.config.ca_bundle
                                                        : std::string("cannot load the system trust store");
            if (rv < 0) credentials_error += std::string(": ") + gnutls_strerror(rv);
            gnutls_certificate_free_credentials(cred);
            return false;
        }
        credentials = cred;
        return true;
    }

    std::variant<ConnectionId, QuicError> open(const SocketAddress& server, const SocketAddress& local,
                                               const CertificateVerification& verification,
                                               const ChannelsConfiguration& channels) {
        if (channels.channels.size() != 1 || channels.channels[0] != ChannelKind::Unreliable) {
            return QuicError{"unsupported channel configuration: exactly one unreliable channel is offered"};
        }
        if (server.is_ipv6() != local.is_ipv6())
            return QuicError{"local and server addresses are of different families"};
        if (verification.server_name.empty()) return QuicError{"no server name to verify"};
        if (!load_credentials()) return QuicError{credentials_error};

        auto c = std::make_unique<Connection>();
        c->worker = &worker;
        c->max_incoming = worker.config.max_queued_messages;
        auto sock = detail::open_udp_socket(local, &server, kClientSocketBuffer);
        if (auto* e = std::get_if<std::string>(&sock)) return QuicError{*e};
        c->fd = std::get<int>(sock);
        auto bound = detail::local_address(c->fd);
        if (!bound) return QuicError{"cannot read the local address"};
        c->local = *bound;
        c->remote = server;
        c->path.local = {const_cast<sockaddr*>(c->local.data()), c->local.size()};
        c->path.remote = {const_cast<sockaddr*>(c->remote.data()), c->remote.size()};

        if (auto e = setup_tls(*c, verification.server_name)) return *e;

        ngtcp2_cid dcid{}, scid{};
        dcid.datalen = 18;
        detail::random_bytes(dcid.data, dcid.datalen);
        scid.datalen = 16;
        detail::random_bytes(scid.data, scid.datalen);
        ngtcp2_callbacks cb = detail::base_callbacks(false);
        cb.handshake_completed = on_handshake_completed;
        cb.recv_datagram = on_datagram;
        ngtcp2_settings settings;
        ngtcp2_settings_default(&settings);
        settings.initial_ts = detail::now();
        settings.handshake_timeout =
            static_cast<ngtcp2_duration>(worker.config.idle_timeout.count()) * NGTCP2_MILLISECONDS * 2;
        ngtcp2_transport_params params = detail::datagram_transport_params(worker.config.idle_timeout);
        const int rv = ngtcp2_conn_client_new(&c->conn, &dcid, &scid, &c->path, NGTCP2_PROTO_VER_V1, &cb, &settings,
                                              &params, nullptr, c.get());
        if (rv != 0) return QuicError{"cannot create connection: " + detail::error_text(rv)};
        ngtcp2_conn_set_tls_native_handle(c->conn, c->session);
        ngtcp2_conn_set_keep_alive_timeout(
            c->conn, static_cast<ngtcp2_duration>(worker.config.keep_alive.count()) * NGTCP2_MILLISECONDS);

        const ConnectionId id = next_id++;
        c->shared = std::make_shared<Shared>(id);
        entries.push_back(Entry{c->shared, std::nullopt, channels.channels.size()});
        default_id = id;
        {
            std::lock_guard lock(worker.mutex);
            worker.incoming.push_back(std::move(c));
        }
        worker.wake();
        return id;
    }

    std::optional<QuicError> setup_tls(Connection& c, const std::string& server_name) {
        if (gnutls_init(&c.session, GNUTLS_CLIENT | GNUTLS_NO_END_OF_EARLY_DATA) != 0)
            return QuicError{"cannot create TLS session"};
        if (gnutls_priority_set_direct(c.session, detail::kTlsPriority, nullptr) != 0)
            return QuicError{"cannot set TLS priorities"};
        if (ngtcp2_crypto_gnutls_configure_client_session(c.session) != 0)
            return QuicError{"cannot configure TLS for QUIC"};
        c.ref.get_conn = get_conn;
        c.ref.user_data = &c;
        gnutls_session_set_ptr(c.session, &c.ref);
        if (gnutls_credentials_set(c.session, GNUTLS_CRD_CERTIFICATE, credentials) != 0)
            return QuicError{"cannot set TLS credentials"};
        gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>(kGameAlpn.data())),
                            static_cast<unsigned>(kGameAlpn.size())};
        gnutls_alpn_set_protocols(c.session, &alpn, 1, GNUTLS_ALPN_MANDATORY);
        c.verify_name = server_name;
        if (auto ip = SocketAddress::parse(server_name, 0)) {
            // An IP literal is checked against the certificate's IP addresses; SNI carries host names only.
            const sockaddr* sa = ip->data();
            const auto* bytes =
                ip->is_ipv6()
                    ? reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr)
                    : reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(sa)->sin_addr);
            c.verify_ip.assign(bytes, bytes + (ip->is_ipv6() ? 16 : 4));
            c.verify_data = {GNUTLS_DT_IP_ADDRESS, c.verify_ip.data(), static_cast<unsigned>(c.verify_ip.size())};
        } else {
            gnutls_server_name_set(c.session, GNUTLS_NAME_DNS, c.verify_name.data(), c.verify_name.size());
            c.verify_data = {GNUTLS_DT_DNS_HOSTNAME, reinterpret_cast<unsigned char*>(c.verify_name.data()), 0};
        }
        gnutls_session_set_verify_cert2(c.session, &c.verify_data, 1, 0);
        return std::nullopt;
    }
};

QuicClient::QuicClient(QuicClientConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
QuicClient::~QuicClient() = default;
QuicClient::QuicClient(QuicClient&&) noexcept = default;
QuicClient& QuicClient::operator=(QuicClient&&) noexcept = default;

std::variant<ConnectionId, QuicError> QuicClient::open_connection(const SocketAddress& server,
                                                                  const SocketAddress& local,
                                                                  const CertificateVerification& verification,
                                                                  const ChannelsConfiguration& channels) {
    return impl_->open(server, local, verification, channels);
}

std::optional<QuicError> QuicClient::set_default_channel(ConnectionId id, ChannelId channel) {
    Entry* e = impl_->find(id);
    if (e == nullptr) return QuicError{"unknown connection " + std::to_string(id)};
    if (channel >= e->channel_count) return QuicError{"unknown channel " + std::to_string(channel)};
    e->default_channel = channel;
    return std::nullopt;
}

std::vector<ConnectionId> QuicClient::connection_ids() const {
    std::vector<ConnectionId> ids;
    for (const Entry& e : impl_->entries) ids.push_back(e.shared->id);
    return ids;
}

void QuicClient::close_connection(ConnectionId id) {
    auto& entries = impl_->entries;
    auto it = std::find_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.shared->id == id; });
    if (it == entries.end()) return;
    it->shared->close_requested = true;
    entries.erase(it);
    if (impl_->default_id == id) impl_->default_id.reset();
    impl_->worker.wake();
}

std::optional<ConnectionId> QuicClient::default_connection() const {
    return impl_->default_id;
}

bool QuicClient::is_connected() const {
    const Entry* e = impl_->default_entry();
    return e != nullptr && e->shared->state == ConnState::Established;
}

std::optional<QuicError> QuicClient::send_message(std::span<const std::uint8_t> message) {
    Entry* e = impl_->default_entry();
    if (e == nullptr) return QuicError{"no connection"};
    const ConnState state = e->shared->state;
    if (state == ConnState::Connecting) return QuicError{"connection not established"};
    if (state == ConnState::Closed) return QuicError{"connection closed"};
    if (!e->default_channel) return QuicError{"no default channel"};
    // A larger message would be dropped by the worker without a word: refuse it here.
    const std::size_t limit = e->shared->max_message;
    if (message.size() > limit) {
        return QuicError{"message of " + std::to_string(message.size()) + " bytes exceeds the datagram limit of " +
                         std::to_string(limit) + " bytes"};
    }
    bool was_empty = false;
    {
        std::lock_guard lock(e->shared->mutex);
        if (e->shared->out.size() >= impl_->worker.config.max_queued_messages) return QuicError{"send queue full"};
        was_empty = e->shared->out.empty();
        e->shared->out.emplace_back(message.begin(), message.end());
    }
    if (was_empty) impl_->worker.wake();
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> QuicClient::receive_message() {
    Entry* e = impl_->default_entry();
    if (e == nullptr) return std::nullopt;
    std::lock_guard lock(e->shared->mutex);
    if (e->shared->in.empty()) return std::nullopt;
    std::vector<std::uint8_t> m = std::move(e->shared->in.front());
    e->shared->in.pop_front();
    return m;
}

std::vector<QuicEvent> QuicClient::poll_events() {
    std::deque<QuicEvent> taken;
    {
        std::lock_guard lock(impl_->worker.mutex);
        taken.swap(impl_->worker.events);
    }
    // A report the worker made just before the caller closed its connection is not delivered after the close.
    std::vector<QuicEvent> out;
    for (QuicEvent& e : taken) {
        const ConnectionId id = std::visit([](const auto& event) { return event.id; }, e);
        if (impl_->find(id) != nullptr) out.push_back(std::move(e));
    }
    return out;
}

std::optional<QuicConnectionStats> QuicClient::stats(ConnectionId id) const {
    const Entry* e = impl_->find(id);
    if (e == nullptr) return std::nullopt;
    return QuicConnectionStats{e->shared->sent.load(), e->shared->received.load(), e->shared->dropped_incoming.load()};
}

}  // namespace engine::net
