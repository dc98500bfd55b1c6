#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "engine/net/quic.hpp"
#include "engine/net/resolve.hpp"
#include "quic_test_server.hpp"
#include "support/wait.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine::net;
using namespace std::chrono_literals;
using fakes::QuicTestServer;
using test_support::receive_within;
using test_support::wait_until;
using ::testing::HasSubstr;

class QuicClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = fakes::make_test_certs(); }
    static void TearDownTestSuite() {
        if (certs_) std::filesystem::remove_all(certs_->dir);
    }
    void SetUp() override { ASSERT_TRUE(certs_); }

    // An echo server: every datagram goes back to its sender.
    std::unique_ptr<QuicTestServer> start_server(const std::string& host = "127.0.0.1", const std::string& cert = {},
                                                 const std::string& key = {}, bool datagrams = true,
                                                 std::uint64_t max_datagram_frame = 65535) {
        fakes::QuicTestServerOptions o;
        o.datagrams = datagrams;
        o.max_datagram_frame_size = max_datagram_frame;
        o.host = host;
        o.cert_file = cert.empty() ? certs_->server_cert.string() : cert;
        o.key_file = key.empty() ? certs_->server_key.string() : key;
        o.idle_timeout = 1500ms;
        fakes::QuicTestServerHandlers h;
        QuicTestServer** self = &server_ptr_;
        h.datagram = [self, this](fakes::PeerId peer, std::span<const std::uint8_t> m) {
            ++server_received_;
            (*self)->send(peer, {m.begin(), m.end()});
        };
        auto started = QuicTestServer::start(o, std::move(h));
        if (auto* e = std::get_if<std::string>(&started)) {
            ADD_FAILURE() << *e;
            return nullptr;
        }
        auto s = std::get<std::unique_ptr<QuicTestServer>>(std::move(started));
        server_ptr_ = s.get();
        return s;
    }

    QuicClientConfig config() const {
        QuicClientConfig c;
        c.ca_bundle = certs_->ca.string();
        c.idle_timeout = 1500ms;
        c.keep_alive = 300ms;
        return c;
    }

    static ConnectionId open(QuicClient& client, const SocketAddress& server, const std::string& name) {
        auto r = client.open_connection(server, SocketAddress::unspecified_like(server), {name},
                                        ChannelsConfiguration::single_unreliable());
        EXPECT_TRUE(std::holds_alternative<ConnectionId>(r)) << std::get<QuicError>(r).text;
        const ConnectionId id = std::get<ConnectionId>(r);
        EXPECT_EQ(client.set_default_channel(id, 0), std::nullopt);
        return id;
    }

    // The first event polled within the limit.
    static std::optional<QuicEvent> next_event(QuicClient& client, std::chrono::milliseconds limit) {
        auto events = receive_within([&] { return client.poll_events(); }, limit);
        if (events.empty()) return std::nullopt;
        return events.front();
    }

    // The first message received within the limit.
    static std::optional<std::vector<std::uint8_t>> next_message(QuicClient& client,
                                                                 std::chrono::milliseconds limit = 2s) {
        return receive_within([&] { return client.receive_message(); }, limit);
    }

    static inline std::optional<fakes::TestCerts> certs_;
    QuicTestServer* server_ptr_ = nullptr;
    std::atomic<int> server_received_{0};
};

std::string describe(const QuicEvent& e) {
    if (auto* f = std::get_if<QuicConnectionFailed>(&e)) return "failed: " + f->error;
    if (std::holds_alternative<QuicConnectionLost>(e)) return "lost";
    return "established";
}

std::vector<std::uint8_t> numbered(std::uint32_t i, std::size_t size = 32) {
    std::vector<std::uint8_t> m(size, static_cast<std::uint8_t>(i));
    std::memcpy(m.data(), &i, sizeof i);
    return m;
}

std::uint32_t number_of(const std::vector<std::uint8_t>& m) {
    std::uint32_t i = 0;
    std::memcpy(&i, m.data(), sizeof i);
    return i;
}

TEST_F(QuicClientTest, ExchangesTenThousandDatagramsBothWaysOverIpv4AndIpv6) {
    struct Case {
        std::string host;
    };
    for (const Case& c : {Case{"127.0.0.1"}, Case{"::1"}}) {
        SCOPED_TRACE(c.host);
        server_received_ = 0;
        auto server = start_server(c.host);
        ASSERT_TRUE(server);
        QuicClient client(config());
        const ConnectionId id = open(client, server->address(), c.host);
        EXPECT_FALSE(client.is_connected());
        auto e = next_event(client, 5s);
        ASSERT_TRUE(e);
        ASSERT_TRUE(std::holds_alternative<QuicConnectionEstablished>(*e)) << describe(*e);
        EXPECT_EQ(std::get<QuicConnectionEstablished>(*e).id, id);
        EXPECT_TRUE(client.is_connected());

        constexpr std::uint32_t kCount = 10000;
        std::set<std::uint32_t> echoed;
        std::uint32_t next = 0;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (echoed.size() < kCount && std::chrono::steady_clock::now() < deadline) {
            // Keep a bounded window in flight, as a game loop sending each frame would.
            while (next < kCount && next - echoed.size() < 512) {
                ASSERT_EQ(client.send_message(numbered(next)), std::nullopt);
                ++next;
            }
            while (auto m = client.receive_message()) echoed.insert(number_of(*m));
            if (echoed.size() < kCount)
                if (auto m = next_message(client, 100ms)) echoed.insert(number_of(*m));
        }
        EXPECT_EQ(server_received_.load(), static_cast<int>(kCount));
        EXPECT_EQ(echoed.size(), kCount);
        EXPECT_EQ(client.stats(id)->sent, kCount);
        EXPECT_EQ(client.stats(id)->dropped_incoming, 0u);
    }
}

TEST_F(QuicClientTest, LargestMessageFitsOneDatagramAndLargerIsRefused) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClient client(config());
    open(client, server->address(), "localhost");
    ASSERT_TRUE(next_event(client, 5s));
    ASSERT_EQ(client.send_message(numbered(7, kMaxDatagramMessage)), std::nullopt);
    auto too_big = client.send_message(numbered(8, kMaxDatagramMessage + 1));
    ASSERT_TRUE(too_big);
    EXPECT_THAT(too_big->text, HasSubstr("exceeds the datagram limit"));
    const auto back = next_message(client);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, numbered(7, kMaxDatagramMessage));
}

// A DATAGRAM frame is its type byte, a variable-length length and the payload: a peer announcing a smaller
// frame size than ours lowers what send_message takes, instead of the worker dropping every larger message.
TEST_F(QuicClientTest, APeerTakingSmallerDatagramsLowersTheLimit) {
    struct Case {
        std::uint64_t frame_size;
        std::size_t largest;
    };
    const Case cases[] = {{200, 197}, {66, 63}, {65, 63}, {64, 62}, {65535, kMaxDatagramMessage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame_size);
        auto server = start_server("127.0.0.1", {}, {}, true, c.frame_size);
        ASSERT_TRUE(server);
        QuicClient client(config());
        open(client, server->address(), "localhost");
        auto e = next_event(client, 5s);
        ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
        auto refused = client.send_message(numbered(9, c.largest + 1));
        ASSERT_TRUE(refused);
        EXPECT_THAT(refused->text, HasSubstr("exceeds the datagram limit of " + std::to_string(c.largest) + " bytes"));
        ASSERT_EQ(client.send_message(numbered(8, c.largest)), std::nullopt);
        const auto back = next_message(client);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, numbered(8, c.largest));
    }
}

// A caller that stops taking messages must not make the client grow without bound.
TEST_F(QuicClientTest, AFullReceiveQueueDropsFurtherMessagesAndCountsThem) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClientConfig c = config();
    c.max_queued_messages = 4;
    QuicClient client(c);
    const ConnectionId id = open(client, server->address(), "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
    wait_until([&] { return !server->peers().empty(); }, 2s);  // the server's side too
    ASSERT_EQ(server->peers().size(), 1u);
    for (std::uint32_t i = 0; i < 10; ++i) server->broadcast(numbered(i));
    wait_until([&] { return client.stats(id)->received + client.stats(id)->dropped_incoming >= 10; }, 2s);
    EXPECT_EQ(client.stats(id)->received, 4u);
    EXPECT_EQ(client.stats(id)->dropped_incoming, 6u);
    std::set<std::uint32_t> kept;
    while (auto m = client.receive_message()) kept.insert(number_of(*m));
    EXPECT_EQ(kept.size(), 4u);
    // Room again: the next message is kept.
    server->broadcast(numbered(99));
    const auto next = next_message(client);
    ASSERT_TRUE(next);
    EXPECT_EQ(number_of(*next), 99u);
}

TEST_F(QuicClientTest, BadCertificatesAreReportedFailedWithTheReason) {
    struct Case {
        std::string name;
        std::filesystem::path cert;
        std::filesystem::path key;
        std::string server_name;
        std::string reason_part;
    };
    const Case cases[] = {
        {"self-signed", certs_->untrusted_cert, certs_->untrusted_key, "127.0.0.1", "issuer is unknown"},
        {"wrong name", certs_->other_name_cert, certs_->other_name_key, "127.0.0.1", "does not match"},
        {"right cert, other name asked", certs_->server_cert, certs_->server_key, "example.invalid", "does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = start_server("127.0.0.1", c.cert.string(), c.key.string());
        ASSERT_TRUE(server);
        QuicClient client(config());
        const ConnectionId id = open(client, server->address(), c.server_name);
        auto e = next_event(client, 5s);
        ASSERT_TRUE(e);
        ASSERT_TRUE(std::holds_alternative<QuicConnectionFailed>(*e));
        EXPECT_EQ(std::get<QuicConnectionFailed>(*e).id, id);
        EXPECT_THAT(std::get<QuicConnectionFailed>(*e).error, HasSubstr(c.reason_part));
        EXPECT_FALSE(client.is_connected());
        EXPECT_TRUE(client.send_message(numbered(1)));
        EXPECT_TRUE(server->peers().empty());
    }
}

TEST_F(QuicClientTest, ServerWithoutDatagramsIsReportedFailed) {
    auto server = start_server("127.0.0.1", {}, {}, false);
    ASSERT_TRUE(server);
    QuicClient client(config());
    open(client, server->address(), "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e);
    ASSERT_TRUE(std::holds_alternative<QuicConnectionFailed>(*e)) << describe(*e);
    EXPECT_EQ(std::get<QuicConnectionFailed>(*e).error, "the server does not accept datagrams");
    EXPECT_FALSE(client.is_connected());
}

TEST_F(QuicClientTest, DefaultTrustStoreDoesNotKnowTheTestCa) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClientConfig c = config();
    c.ca_bundle.reset();
    QuicClient client(c);
    open(client, server->address(), "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e);
    ASSERT_TRUE(std::holds_alternative<QuicConnectionFailed>(*e));
    EXPECT_THAT(std::get<QuicConnectionFailed>(*e).error, HasSubstr("TLS handshake failed"));
}

// The idle timeout is 1.5 s: keep-alives carry a connection with nothing to say past it.
TEST_F(QuicClientTest, AQuietConnectionOutlivesTheIdleTimeout) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClient client(config());
    open(client, server->address(), "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
    EXPECT_TRUE(receive_within([&] { return client.poll_events(); }, 2s).empty());
    EXPECT_TRUE(client.is_connected());
}

TEST_F(QuicClientTest, VanishedOrClosingServerIsReportedLost) {
    enum class How { Stop, Silent, Close };
    struct Case {
        const char* name;
        How how;
        std::chrono::milliseconds within;
    };
    // The idle timeout is 1.5 s: a vanished server is noticed by then, a closing one at once.
    const Case cases[] = {
        {"killed", How::Stop, 2500ms}, {"silent", How::Silent, 2500ms}, {"closing", How::Close, 500ms}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = start_server();
        ASSERT_TRUE(server);
        QuicClient client(config());
        const ConnectionId id = open(client, server->address(), "localhost");
        auto e = next_event(client, 5s);
        ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
        EXPECT_TRUE(client.is_connected());

        const auto t0 = std::chrono::steady_clock::now();
        switch (c.how) {
            case How::Stop:
                server->stop();
                break;
            case How::Silent:
                server->set_silent(true);
                break;
            case How::Close:
                server->close_peers("bye");
                break;
        }
        e = next_event(client, 5s);
        const auto took = std::chrono::steady_clock::now() - t0;
        ASSERT_TRUE(e);
        ASSERT_TRUE(std::holds_alternative<QuicConnectionLost>(*e));
        EXPECT_EQ(std::get<QuicConnectionLost>(*e).id, id);
        EXPECT_LT(took, c.within);
        EXPECT_FALSE(client.is_connected());
        EXPECT_EQ(client.connection_ids(), std::vector<ConnectionId>{id});  // kept until closed
    }
}

// "Close every connection, then open a new one" must not be undone by a loss the worker reported just before.
TEST_F(QuicClientTest, AReportMadeJustBeforeTheCloseIsNotDelivered) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClient client(config());
    const ConnectionId old_id = open(client, server->address(), "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
    server->close_peers("bye");
    wait_until([&] { return !client.is_connected(); }, 2s);
    ASSERT_FALSE(client.is_connected());  // the worker has queued its lost report by now

    client.close_connection(old_id);
    const ConnectionId new_id = open(client, server->address(), "localhost");
    e = next_event(client, 5s);
    ASSERT_TRUE(e) << "no report of the new connection";
    ASSERT_TRUE(std::holds_alternative<QuicConnectionEstablished>(*e)) << describe(*e);
    EXPECT_EQ(std::get<QuicConnectionEstablished>(*e).id, new_id);
    EXPECT_TRUE(client.poll_events().empty());
}

TEST_F(QuicClientTest, NoServerIsReportedFailedAfterTheIdleTimeout) {
    auto server = start_server();
    ASSERT_TRUE(server);
    const SocketAddress address = server->address();
    server.reset();
    QuicClient client(config());
    const ConnectionId id = open(client, address, "localhost");
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e);
    ASSERT_TRUE(std::holds_alternative<QuicConnectionFailed>(*e));
    EXPECT_EQ(std::get<QuicConnectionFailed>(*e).id, id);
    EXPECT_FALSE(std::get<QuicConnectionFailed>(*e).error.empty());
}

// A loopback port with nothing behind it: a handshake sent there stays unanswered.
SocketAddress silent_address() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return *SocketAddress::parse("127.0.0.1", ntohs(a.sin_port));
}

// A UDP socket on loopback that only listens: it sees what the client sends and answers nothing, so a
// handshake with it stays open.
class Listener {
public:
    Listener() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        address_ = *SocketAddress::parse("127.0.0.1", ntohs(a.sin_port));
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    const SocketAddress& address() const { return address_; }
    // The next datagram, or none within `limit`.
    std::optional<std::vector<std::uint8_t>> receive(std::chrono::milliseconds limit) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        std::vector<std::uint8_t> buf(65536);
        const ssize_t n = ::recv(fd_, buf.data(), buf.size(), 0);
        if (n < 0) return std::nullopt;
        buf.resize(static_cast<std::size_t>(n));
        return buf;
    }

private:
    int fd_;
    SocketAddress address_;
};

bool is_initial_packet(const std::vector<std::uint8_t>& p) {
    return !p.empty() && (p[0] & 0xF0) == 0xC0;
}

// Closing tells the peer also while the handshake runs, so a server does not keep the half-open attempt
// until its own timeout; and nothing follows the close.
TEST_F(QuicClientTest, ClosingDuringTheHandshakeTellsThePeer) {
    Listener peer;
    QuicClient client(config());
    const ConnectionId id = open(client, peer.address(), "localhost");
    auto first = peer.receive(2s);
    ASSERT_TRUE(first);
    ASSERT_TRUE(is_initial_packet(*first));
    while (peer.receive(50ms)) {
    }
    client.close_connection(id);
    // The client's first retransmission would come about a second later; the notice comes at once.
    auto notice = peer.receive(500ms);
    ASSERT_TRUE(notice) << "the peer was not told";
    EXPECT_TRUE(is_initial_packet(*notice));  // the only keys a client has before the server answered
    EXPECT_FALSE(peer.receive(1500ms));
    EXPECT_TRUE(client.poll_events().empty());
}

TEST_F(QuicClientTest, ConnectionsAreListedClosedAndTheLastOpenedIsDefault) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClient client(config());
    EXPECT_FALSE(client.is_connected());
    EXPECT_EQ(client.send_message(numbered(1))->text, "no connection");
    EXPECT_EQ(client.receive_message(), std::nullopt);

    const SocketAddress to = server->address();
    auto refused =
        client.open_connection(to, SocketAddress::unspecified_like(to), {"localhost"}, {{ChannelKind::Reliable}});
    ASSERT_TRUE(std::holds_alternative<QuicError>(refused));
    auto two = client.open_connection(to, SocketAddress::unspecified_like(to), {"localhost"},
                                      {{ChannelKind::Unreliable, ChannelKind::Unreliable}});
    ASSERT_TRUE(std::holds_alternative<QuicError>(two));
    auto mixed = client.open_connection(to, *SocketAddress::parse("::", 0), {"localhost"},
                                        ChannelsConfiguration::single_unreliable());
    ASSERT_TRUE(std::holds_alternative<QuicError>(mixed));
    EXPECT_TRUE(client.connection_ids().empty());

    // While the handshake is unanswered, the connection is not established and sending is refused.
    const ConnectionId pending = open(client, silent_address(), "localhost");
    EXPECT_FALSE(client.is_connected());
    EXPECT_EQ(client.send_message(numbered(1))->text, "connection not established");
    client.close_connection(pending);

    auto first_r = client.open_connection(to, SocketAddress::unspecified_like(to), {"localhost"},
                                          ChannelsConfiguration::single_unreliable());
    const ConnectionId first = std::get<ConnectionId>(first_r);
    ASSERT_TRUE(next_event(client, 5s));
    EXPECT_TRUE(client.is_connected());
    EXPECT_EQ(client.send_message(numbered(1))->text, "no default channel");
    EXPECT_TRUE(client.set_default_channel(first, 1));
    EXPECT_TRUE(client.set_default_channel(99, 0));
    EXPECT_EQ(client.set_default_channel(first, 0), std::nullopt);
    EXPECT_EQ(client.send_message(numbered(1)), std::nullopt);

    const ConnectionId second = open(client, to, "localhost");
    EXPECT_NE(first, second);
    EXPECT_EQ(client.default_connection(), second);
    EXPECT_EQ(client.connection_ids(), (std::vector<ConnectionId>{first, second}));
    auto e = next_event(client, 5s);
    ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
    EXPECT_EQ(std::get<QuicConnectionEstablished>(*e).id, second);

    client.close_connection(first);
    client.close_connection(12345);
    EXPECT_EQ(client.connection_ids(), std::vector<ConnectionId>{second});
    client.close_connection(second);
    EXPECT_TRUE(client.connection_ids().empty());
    EXPECT_EQ(client.default_connection(), std::nullopt);
    EXPECT_FALSE(client.is_connected());
    // Closing tells the server and reports nothing to the caller.
    wait_until([&] { return server->peers().empty(); }, 1s);
    EXPECT_TRUE(server->peers().empty());
    EXPECT_FALSE(next_event(client, 300ms));
}

std::size_t open_descriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

// The client reconnects without a count limit, so every ended or closed connection must give back its socket.
TEST_F(QuicClientTest, ReconnectingOverAndOverLeaksNoSocket) {
    auto server = start_server();
    ASSERT_TRUE(server);
    QuicClient client(config());
    const SocketAddress to = server->address();
    const std::size_t baseline = open_descriptors();
    for (int round = 0; round < 20; ++round) {
        for (ConnectionId id : client.connection_ids()) client.close_connection(id);
        open(client, to, "localhost");
        if (round % 2 == 0) {  // every other attempt completes its handshake before it is replaced
            auto e = next_event(client, 5s);
            ASSERT_TRUE(e && std::holds_alternative<QuicConnectionEstablished>(*e));
        }
    }
    for (ConnectionId id : client.connection_ids()) client.close_connection(id);
    wait_until([&] { return open_descriptors() <= baseline; }, 1s);
    EXPECT_EQ(open_descriptors(), baseline);
    wait_until([&] { return server->peers().empty(); }, 1s);
    EXPECT_TRUE(server->peers().empty());  // each closed connection told the server
}

TEST(SocketAddressTest, ParsesIpLiteralsOnly) {
    struct Case {
        const char* text;
        bool ok;
        bool v6;
        const char* shown;
    };
    const Case cases[] = {
        {"127.0.0.1", true, false, "127.0.0.1:9"},
        {"::1", true, true, "[::1]:9"},
        {"localhost", false, false, ""},
        {"[::1]", false, false, ""},
        {"", false, false, ""},
        {"1.2.3", false, false, ""},
    };
    for (const Case& c : cases) {
        auto a = SocketAddress::parse(c.text, 9);
        ASSERT_EQ(a.has_value(), c.ok) << c.text;
        if (!a) continue;
        EXPECT_EQ(a->is_ipv6(), c.v6);
        EXPECT_EQ(a->to_string(), c.shown);
        EXPECT_EQ(SocketAddress::unspecified_like(*a).to_string(), c.v6 ? "[::]:0" : "0.0.0.0:0");
    }
}

TEST(ResolveTest, GivesLoopbackAddressesAndErrorTexts) {
    struct Case {
        const char* host;
        bool ok;
    };
    for (const Case& c : {Case{"127.0.0.1", true}, Case{"::1", true}, Case{"localhost", true}, Case{"", false}}) {
        auto r = resolve(c.host, 4433);
        ASSERT_EQ(std::holds_alternative<std::vector<SocketAddress>>(r), c.ok) << c.host;
        if (!c.ok) {
            EXPECT_FALSE(std::get<std::string>(r).empty());
            continue;
        }
        const auto& list = std::get<std::vector<SocketAddress>>(r);
        ASSERT_FALSE(list.empty()) << c.host;
        for (const auto& a : list) {
            EXPECT_EQ(a.port(), 4433);
            EXPECT_TRUE(a.to_string().starts_with("127.") || a.to_string().starts_with("[::1]")) << a.to_string();
        }
    }
}

}  // namespace
