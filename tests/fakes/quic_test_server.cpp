// QUIC test server loop:
//   1. commands   apply close requests from other threads
//   2. flush      write every peer's packets and queued datagrams
//   3. wait       poll the socket and the wake-up descriptor until the earliest timer or tick
//   4. read       accept new peers from Initial packets, feed packets to their connections
//   5. expire     run ngtcp2 timers; drop peers that ended
//   6. tick       call the tick handler when its period elapsed

#include "quic_test_server.hpp"

#include <netinet/in.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include "engine/net/quic_internal.hpp"

namespace fakes {

namespace detail = engine::net::detail;
using engine::net::SocketAddress;

namespace {

// 4 MiB (4 * 1048576 bytes), so a burst arriving while the loop is busy can queue in the kernel.
constexpr int kServerSocketBuffer = 4 << 20;

struct Peer {
    PeerId id = 0;
    QuicTestServer::Impl* server = nullptr;
    SocketAddress local;  // the peer's own copy: ngtcp2 writes the path of every packet it makes into `path`
    SocketAddress remote;
    ngtcp2_path path{};
    ngtcp2_conn* conn = nullptr;
    gnutls_session_t session = nullptr;
    ngtcp2_crypto_conn_ref ref{};
    bool handshake_done = false;
    bool ended = false;
    std::deque<std::vector<std::uint8_t>> out;  // guarded by Impl::mutex
    std::optional<std::vector<std::uint8_t>> sending;
    std::uint64_t datagram_id = 0;

    ~Peer() {
        if (conn != nullptr) ngtcp2_conn_del(conn);
        if (session != nullptr) gnutls_deinit(session);
    }
};

ngtcp2_conn* get_conn(ngtcp2_crypto_conn_ref* ref) {
    return static_cast<Peer*>(ref->user_data)->conn;
}

}  // namespace

struct QuicTestServer::Impl {
    QuicTestServerOptions options;
    QuicTestServerHandlers handlers;
    int fd = -1;
    int wake_fd = -1;
    SocketAddress local;
    gnutls_certificate_credentials_t credentials = nullptr;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> silent{false};

    mutable std::mutex mutex;  // guards `peers` membership, peers' `out`, `close_reason`
    std::vector<std::unique_ptr<Peer>> peers;
    std::optional<std::string> close_reason;
    PeerId next_peer = 1;
    ngtcp2_tstamp next_tick = 0;

    ~Impl() {
        peers.clear();
        if (fd >= 0) ::close(fd);
        if (wake_fd >= 0) ::close(wake_fd);
        if (credentials != nullptr) gnutls_certificate_free_credentials(credentials);
    }

    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake_fd, &one, sizeof one);
    }

    void run() {
        const auto tick_ns = static_cast<ngtcp2_tstamp>(options.tick.count()) * NGTCP2_MILLISECONDS;
        next_tick = detail::now() + tick_ns;
        while (!stopping) {
            commands();
            if (!silent) {
                std::lock_guard lock(mutex);
                for (auto& p : peers) flush(*p);
            }
            wait(tick_ns);
            read();
            expire();
            if (tick_ns > 0 && detail::now() >= next_tick) {
                next_tick += tick_ns;
                if (handlers.tick && !silent) handlers.tick();
            }
        }
    }

    void commands() {
        std::optional<std::string> reason;
        {
            std::lock_guard lock(mutex);
            reason.swap(close_reason);
        }
        if (!reason) return;
        std::vector<PeerId> gone;
        {
            std::lock_guard lock(mutex);
            for (auto& p : peers) {
                std::uint8_t buf[1500];
                const ngtcp2_ssize n =
                    detail::write_application_close(p->conn, &p->path, buf, sizeof buf, 0, *reason, detail::now());
                if (n > 0) send_packet(*p, buf, static_cast<std::size_t>(n));
                if (p->handshake_done) gone.push_back(p->id);
            }
            peers.clear();
        }
        if (handlers.disconnected) {
            for (PeerId id : gone) handlers.disconnected(id);
        }
    }

    void send_packet(const Peer& p, const std::uint8_t* data, std::size_t len) const {
        [[maybe_unused]] auto n = ::sendto(fd, data, len, MSG_DONTWAIT, p.remote.data(), p.remote.size());
    }

    // Caller holds `mutex`.
    void flush(Peer& p) {
        if (p.ended) return;
        std::uint8_t buf[1500];
        const ngtcp2_tstamp ts = detail::now();
        for (int packets = 0; packets < 1024;) {
            ngtcp2_pkt_info pi{};
            ngtcp2_ssize n = 0;
            if (p.handshake_done && !p.sending && !p.out.empty()) {
                p.sending = std::move(p.out.front());
                p.out.pop_front();
            }
            if (p.sending && p.handshake_done) {
                ngtcp2_vec v{p.sending->data(), p.sending->size()};
                int accepted = 0;
                n = ngtcp2_conn_writev_datagram(p.conn, &p.path, &pi, buf, sizeof buf, &accepted,
                                                NGTCP2_WRITE_DATAGRAM_FLAG_MORE, p.datagram_id++, &v, 1, ts);
                if (accepted != 0) p.sending.reset();
                if (n == NGTCP2_ERR_WRITE_MORE) continue;
                if (n == NGTCP2_ERR_INVALID_ARGUMENT) {
                    p.sending.reset();
                    continue;
                }
            } else {
                n = ngtcp2_conn_write_pkt(p.conn, &p.path, &pi, buf, sizeof buf, ts);
            }
            if (n < 0) {
                p.ended = true;
                return;
            }
            if (n == 0) break;
            send_packet(p, buf, static_cast<std::size_t>(n));
            ++packets;
        }
        if (p.handshake_done) ngtcp2_conn_update_pkt_tx_time(p.conn, ts);
    }

    void wait(ngtcp2_tstamp tick_ns) {
        ngtcp2_tstamp expiry = std::numeric_limits<ngtcp2_tstamp>::max();
        {
            std::lock_guard lock(mutex);
            for (auto& p : peers) expiry = std::min(expiry, ngtcp2_conn_get_expiry(p->conn));
        }
        if (tick_ns > 0) expiry = std::min(expiry, next_tick);
        int timeout_ms = 200;
        const ngtcp2_tstamp t = detail::now();
        if (expiry != std::numeric_limits<ngtcp2_tstamp>::max()) {
            timeout_ms = expiry <= t ? 0
                                     : static_cast<int>(std::min<ngtcp2_tstamp>(
                                           (expiry - t + NGTCP2_MILLISECONDS - 1) / NGTCP2_MILLISECONDS, 200));
        }
        pollfd fds[2] = {{wake_fd, POLLIN, 0}, {fd, POLLIN, 0}};
        ::poll(fds, 2, timeout_ms);
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t v = 0;
            [[maybe_unused]] auto n = ::read(wake_fd, &v, sizeof v);
        }
    }

    Peer* find(const SocketAddress& remote) {
        for (auto& p : peers) {
            if (p->remote == remote) return p.get();
        }
        return nullptr;
    }

    void read() {
        std::uint8_t buf[detail::kMaxUdpPayload];
        std::vector<PeerId> connected;
        std::vector<std::pair<PeerId, std::vector<std::uint8_t>>> received;
        for (int i = 0; i < 4096; ++i) {
            sockaddr_storage from{};
            socklen_t from_len = sizeof from;
            const ssize_t n =
                ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_len);
            if (n < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (silent) continue;
            auto remote = SocketAddress::from_sockaddr(reinterpret_cast<sockaddr*>(&from), from_len);
            if (!remote) continue;
            std::lock_guard lock(mutex);
            Peer* p = find(*remote);
            if (p == nullptr) p = accept(*remote, buf, static_cast<std::size_t>(n));
            if (p == nullptr || p->ended) continue;
            const bool was_done = p->handshake_done;
            pending_datagrams_ = &received;
            ngtcp2_pkt_info pi{};
            const int rv =
                ngtcp2_conn_read_pkt(p->conn, &p->path, &pi, buf, static_cast<std::size_t>(n), detail::now());
            pending_datagrams_ = nullptr;
            if (rv != 0) {
                if (rv != NGTCP2_ERR_DRAINING) {
                    std::uint8_t out[1500];
                    const ngtcp2_ssize w =
                        detail::write_error_close(p->conn, &p->path, out, sizeof out, rv, detail::now());
                    if (w > 0) send_packet(*p, out, static_cast<std::size_t>(w));
                }
                p->ended = true;
            }
            if (!was_done && p->handshake_done) connected.push_back(p->id);
        }
        // Handlers run without the lock, so they may send.
        if (handlers.connected) {
            for (PeerId id : connected) handlers.connected(id);
        }
        if (handlers.datagram) {
            for (auto& [id, m] : received) handlers.datagram(id, m);
        }
    }

    void expire() {
        std::vector<PeerId> gone;
        {
            std::lock_guard lock(mutex);
            const ngtcp2_tstamp ts = detail::now();
            for (auto& p : peers) {
                if (!p->ended && ngtcp2_conn_get_expiry(p->conn) <= ts && ngtcp2_conn_handle_expiry(p->conn, ts) != 0)
                    p->ended = true;
            }
            for (auto& p : peers) {
                if (p->ended && p->handshake_done) gone.push_back(p->id);
            }
            peers.erase(std::remove_if(peers.begin(), peers.end(), [](const auto& p) { return p->ended; }),
                        peers.end());
        }
        if (handlers.disconnected) {
            for (PeerId id : gone) handlers.disconnected(id);
        }
    }

    static int on_handshake_completed(ngtcp2_conn*, void* user) {
        static_cast<Peer*>(user)->handshake_done = true;
        return 0;
    }

    static int on_datagram(ngtcp2_conn*, std::uint32_t, const std::uint8_t* data, std::size_t len, void* user) {
        auto* p = static_cast<Peer*>(user);
        if (p->server->pending_datagrams_ != nullptr)
            p->server->pending_datagrams_->emplace_back(p->id, std::vector<std::uint8_t>(data, data + len));
        return 0;
    }

    // Caller holds `mutex`. Creates a peer from a client Initial packet; none for anything else.
    Peer* accept(const SocketAddress& remote, const std::uint8_t* data, std::size_t len) {
        ngtcp2_pkt_hd hd{};
        if (ngtcp2_accept(&hd, data, len) != 0) return nullptr;
        auto p = std::make_unique<Peer>();
        p->id = next_peer++;
        p->server = this;
        p->local = local;
        p->remote = remote;
        p->path.local = {const_cast<sockaddr*>(p->local.data()), p->local.size()};
        p->path.remote = {const_cast<sockaddr*>(p->remote.data()), p->remote.size()};

        if (gnutls_init(&p->session, GNUTLS_SERVER | GNUTLS_NO_END_OF_EARLY_DATA) != 0) return nullptr;
        gnutls_priority_set_direct(p->session, detail::kTlsPriority, nullptr);
        if (ngtcp2_crypto_gnutls_configure_server_session(p->session) != 0) return nullptr;
        p->ref.get_conn = get_conn;
        p->ref.user_data = p.get();
        gnutls_session_set_ptr(p->session, &p->ref);
        gnutls_credentials_set(p->session, GNUTLS_CRD_CERTIFICATE, credentials);
        const std::string_view alpn_text = options.alpn;
        gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>(alpn_text.data())),
                            static_cast<unsigned>(alpn_text.size())};
        gnutls_alpn_set_protocols(p->session, &alpn, 1, GNUTLS_ALPN_MANDATORY);

        ngtcp2_cid scid{};
        scid.datalen = 16;
        detail::random_bytes(scid.data, scid.datalen);
        ngtcp2_callbacks cb = detail::base_callbacks(true);
        cb.handshake_completed = on_handshake_completed;
        cb.recv_datagram = on_datagram;
        ngtcp2_settings settings;
        ngtcp2_settings_default(&settings);
        settings.initial_ts = detail::now();
        ngtcp2_transport_params params = detail::datagram_transport_params(options.idle_timeout);
        params.original_dcid = hd.dcid;
        params.max_datagram_frame_size = options.datagrams ? options.max_datagram_frame_size : 0;
        if (ngtcp2_conn_server_new(&p->conn, &hd.scid, &scid, &p->path, hd.version, &cb, &settings, &params, nullptr,
                                   p.get()) != 0) {
            return nullptr;
        }
        ngtcp2_conn_set_tls_native_handle(p->conn, p->session);
        peers.push_back(std::move(p));
        return peers.back().get();
    }

    std::vector<std::pair<PeerId, std::vector<std::uint8_t>>>* pending_datagrams_ = nullptr;
};

QuicTestServer::QuicTestServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::variant<std::unique_ptr<QuicTestServer>, std::string> QuicTestServer::start(const QuicTestServerOptions& options,
                                                                                 QuicTestServerHandlers handlers) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->handlers = std::move(handlers);
    auto addr = SocketAddress::parse(options.host, options.port);
    if (!addr) return "not an IP address: " + options.host;
    if (gnutls_certificate_allocate_credentials(&impl->credentials) != 0)
        return std::string("cannot allocate credentials");
    if (const int rv = gnutls_certificate_set_x509_key_file(impl->credentials, options.cert_file.c_str(),
                                                            options.key_file.c_str(), GNUTLS_X509_FMT_PEM);
        rv < 0) {
        return "cannot load " + options.cert_file + ": " + gnutls_strerror(rv);
    }
    auto sock = detail::open_udp_socket(*addr, nullptr, kServerSocketBuffer);
    if (auto* e = std::get_if<std::string>(&sock)) return *e;
    impl->fd = std::get<int>(sock);
    impl->local = *detail::local_address(impl->fd);
    impl->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::unique_ptr<QuicTestServer> server(new QuicTestServer(std::move(impl)));
    Impl* raw = server->impl_.get();
    raw->thread = std::thread([raw] { raw->run(); });
    return server;
}

QuicTestServer::~QuicTestServer() {
    stop();
}

std::uint16_t QuicTestServer::port() const {
    return impl_->local.port();
}
SocketAddress QuicTestServer::address() const {
    return impl_->local;
}

void QuicTestServer::send(PeerId peer, std::vector<std::uint8_t> message) {
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& p : impl_->peers) {
            if (p->id == peer) p->out.push_back(std::move(message));
        }
    }
    impl_->wake();
}

void QuicTestServer::broadcast(const std::vector<std::uint8_t>& message) {
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& p : impl_->peers) {
            if (p->handshake_done) p->out.push_back(message);
        }
    }
    impl_->wake();
}

std::vector<PeerId> QuicTestServer::peers() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<PeerId> ids;
    for (auto& p : impl_->peers) {
        if (p->handshake_done && !p->ended) ids.push_back(p->id);
    }
    return ids;
}

void QuicTestServer::set_silent(bool silent) {
    impl_->silent = silent;
}

void QuicTestServer::close_peers(const std::string& reason) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->close_reason = reason;
    }
    impl_->wake();
}

void QuicTestServer::stop() {
    if (!impl_->thread.joinable()) return;
    impl_->stopping = true;
    impl_->wake();
    impl_->thread.join();
    std::lock_guard lock(impl_->mutex);
    impl_->peers.clear();
    ::close(impl_->fd);
    impl_->fd = -1;
}

}  // namespace fakes
