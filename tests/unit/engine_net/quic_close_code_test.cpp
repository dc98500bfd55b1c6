// A server that closes with an error code is reported with that code's name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/net/quic.hpp"
#include "engine/net/quic_internal.hpp"
#include "quic_test_server.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine::net;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

TEST(QuicCloseCodeTest, TransportErrorCodesHaveTheirNames) {
    struct Case {
        std::uint64_t code;
        const char* name;
    };
    for (const Case& c : {Case{0x0, "NO_ERROR"}, Case{0x2, "CONNECTION_REFUSED"}, Case{0xa, "PROTOCOL_VIOLATION"},
                          Case{0x10, "NO_VIABLE_PATH"}, Case{0x178, "CRYPTO_ERROR (NO_APPLICATION_PROTOCOL)"},
                          Case{0x12a, "CRYPTO_ERROR (BAD_CERTIFICATE)"}, Case{0x4242, "transport error 0x4242"}}) {
        EXPECT_EQ(detail::transport_error_name(c.code), c.name) << c.code;
    }
}

TEST(QuicCloseCodeTest, AnAlpnRefusalNamesTheErrorCode) {
    auto certs = fakes::make_test_certs();
    ASSERT_TRUE(certs);
    fakes::QuicTestServerOptions o;
    o.cert_file = certs->server_cert.string();
    o.key_file = certs->server_key.string();
    o.alpn = "other/9";
    auto started = fakes::QuicTestServer::start(o, {});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fakes::QuicTestServer>>(started));
    auto& server = std::get<std::unique_ptr<fakes::QuicTestServer>>(started);

    QuicClientConfig config;
    config.ca_bundle = certs->ca.string();
    QuicClient client(config);
    auto opened = client.open_connection(server->address(), SocketAddress::unspecified_like(server->address()),
                                         {"127.0.0.1"}, ChannelsConfiguration::single_unreliable());
    ASSERT_TRUE(std::holds_alternative<ConnectionId>(opened));
    std::optional<QuicConnectionFailed> failed;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!failed && std::chrono::steady_clock::now() < deadline) {
        for (auto& e : client.poll_events()) {
            if (auto* f = std::get_if<QuicConnectionFailed>(&e)) failed = *f;
        }
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(failed);
    EXPECT_THAT(failed->error, HasSubstr("NO_APPLICATION_PROTOCOL")) << failed->error;
    std::filesystem::remove_all(certs->dir);
}

}  // namespace
