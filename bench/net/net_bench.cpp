// Datagram round trip and throughput on loopback: through the QUIC client facility and the QUIC test server
// (echoing), beside a plain UDP echo over the same loopback as the limit.

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/net/quic.hpp"
#include "quic_test_server.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine::net;
// Sends 64-byte messages to an echo on the loopback interface and measures the time until they
// come back, over QUIC and over bare UDP. QuicEcho and UdpEcho each own both ends of one
// connection: start sets it up and returns false on failure, and the destructor takes it down. The
// round-trip benchmarks keep one message in flight. The throughput benchmarks push batches of
// 10,000 through a sliding window, and count only the messages that returned.
constexpr std::size_t kMessageSize = 64;
// Upper bound on sent minus returned messages, which is 256 * 64 = 16,384 payload bytes in flight.
constexpr std::size_t kWindow = 256;

struct QuicEcho {
    std::optional<fakes::TestCerts> certs = fakes::make_test_certs();
    std::unique_ptr<fakes::QuicTestServer> server;
    std::unique_ptr<QuicClient> client;

    bool start() {
        if (!certs) return false;
        fakes::QuicTestServerOptions o;
        o.cert_file = certs->server_cert.string();
        o.key_file = certs->server_key.string();
        fakes::QuicTestServerHandlers h;
        h.datagram = [this](fakes::PeerId peer, std::span<const std::uint8_t> m) {
            raw->send(peer, {m.begin(), m.end()});
        };
        auto started = fakes::QuicTestServer::start(o, std::move(h));
        if (!std::holds_alternative<std::unique_ptr<fakes::QuicTestServer>>(started)) return false;
        server = std::get<std::unique_ptr<fakes::QuicTestServer>>(std::move(started));
        raw = server.get();
        QuicClientConfig c;
        c.ca_bundle = certs->ca.string();
        client = std::make_unique<QuicClient>(c);
        const SocketAddress to = server->address();
        auto id = client->open_connection(to, SocketAddress::unspecified_like(to), {"127.0.0.1"},
                                          ChannelsConfiguration::single_unreliable());
        if (!std::holds_alternative<ConnectionId>(id)) return false;
        client->set_default_channel(std::get<ConnectionId>(id), 0);
        for (int i = 0; i < 5000 && !client->is_connected(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return client->is_connected();
    }

    ~QuicEcho() {
        client.reset();
        server.reset();
        if (certs) std::filesystem::remove_all(certs->dir);
    }

    fakes::QuicTestServer* raw = nullptr;  // set before the first datagram can arrive
};

struct UdpEcho {
    int server_fd = -1;
    int client_fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;

    bool start() {
        server_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        client_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(server_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        socklen_t len = sizeof a;
        ::getsockname(server_fd, reinterpret_cast<sockaddr*>(&a), &len);
        const int buf = 4 << 20;
        for (int fd : {server_fd, client_fd}) {
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
        }
        if (::connect(client_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        thread = std::thread([this] {
            std::uint8_t m[2048];
            while (!stop) {
                sockaddr_storage from{};
                socklen_t from_len = sizeof from;
                const ssize_t n =
                    ::recvfrom(server_fd, m, sizeof m, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &from_len);
                if (n > 0) {
                    ::sendto(server_fd, m, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&from),
                             from_len);
                    continue;
                }
                pollfd p{server_fd, POLLIN, 0};
                ::poll(&p, 1, 100);
            }
        });
        return true;
    }

    bool receive(std::uint8_t* m, std::size_t len) const {
        if (::recv(client_fd, m, len, MSG_DONTWAIT) > 0) return true;
        pollfd p{client_fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) return false;
        return ::recv(client_fd, m, len, 0) > 0;
    }

    ~UdpEcho() {
        stop = true;
        if (thread.joinable()) thread.join();
        ::close(server_fd);
        ::close(client_fd);
    }
};

void BM_QuicRoundTrip(benchmark::State& state) {
    QuicEcho echo;
    if (!echo.start()) {
        state.SkipWithError("no QUIC connection");
        return;
    }
    const std::vector<std::uint8_t> m(kMessageSize, 7);
    for (auto _ : state) {
        echo.client->send_message(m);
        while (!echo.client->receive_message()) {
        }
    }
}
BENCHMARK(BM_QuicRoundTrip)->UseRealTime();

void BM_UdpRoundTrip(benchmark::State& state) {
    UdpEcho echo;
    if (!echo.start()) {
        state.SkipWithError("no UDP socket");
        return;
    }
    std::uint8_t m[kMessageSize] = {7};
    for (auto _ : state) {
        ::send(echo.client_fd, m, sizeof m, 0);
        if (!echo.receive(m, sizeof m)) state.SkipWithError("lost datagram");
    }
}
BENCHMARK(BM_UdpRoundTrip)->UseRealTime();

// Messages echoed per second with up to kWindow messages in flight.
void BM_QuicThroughput(benchmark::State& state) {
    QuicEcho echo;
    if (!echo.start()) {
        state.SkipWithError("no QUIC connection");
        return;
    }
    const std::vector<std::uint8_t> m(kMessageSize, 7);
    std::int64_t done = 0;
    for (auto _ : state) {
        std::size_t sent = 0, back = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (back < 10000 && std::chrono::steady_clock::now() < deadline) {
            while (sent < 10000 && sent - back < kWindow && !echo.client->send_message(m)) ++sent;
            while (echo.client->receive_message()) ++back;
        }
        done += static_cast<std::int64_t>(back);
    }
    state.SetItemsProcessed(done);
    state.SetBytesProcessed(done * static_cast<std::int64_t>(kMessageSize));
}
BENCHMARK(BM_QuicThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UdpThroughput(benchmark::State& state) {
    UdpEcho echo;
    if (!echo.start()) {
        state.SkipWithError("no UDP socket");
        return;
    }
    std::uint8_t m[kMessageSize] = {7};
    std::int64_t done = 0;
    for (auto _ : state) {
        std::size_t sent = 0, back = 0;
        while (back < 10000) {
            while (sent < 10000 && sent - back < kWindow) {
                ::send(echo.client_fd, m, sizeof m, 0);
                ++sent;
            }
            if (!echo.receive(m, sizeof m)) break;  // a lost datagram ends the batch
            ++back;
        }
        done += static_cast<std::int64_t>(back);
    }
    state.SetItemsProcessed(done);
    state.SetBytesProcessed(done * static_cast<std::int64_t>(kMessageSize));
}
BENCHMARK(BM_UdpThroughput)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
