// Both clients as engine features: requests and reports travel as messages through a headless app.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/app.hpp"
#include "engine/core/system.hpp"
#include "engine/net/http_plugin.hpp"
#include "engine/net/quic_plugin.hpp"
#include "fake_lobby_service.hpp"
#include "quic_test_server.hpp"
#include "support/wait.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine;
using namespace engine::net;
using namespace std::chrono_literals;

// What the test systems saw, one list per reader.
struct Seen {
    std::vector<HttpResponse> first_reader;
    std::vector<HttpResponse> second_reader;
    std::vector<HttpTransportError> errors;
    std::vector<QuicEvent> quic;
};

// Steps frames (with a short real pause so the workers progress) until `done` holds.
bool step_until(App& app, const std::function<bool()>& done) {
    return test_support::wait_until([&] {
        if (done()) return true;
        app.update(duration_from_secs(1.0 / 60.0));
        return false;
    });
}

TEST(HttpClientPluginTest, EveryRequestMessageEndsInOneAnswerMessageForEachReader) {
    auto service = fakes::FakeLobbyService::start();
    ASSERT_TRUE(service);
    service->script(fakes::LobbyRoute::ListLobbies, fakes::ScriptedAnswer::respond(500, "down"));
    const std::string ok_url = service->base_url() + "/game-client/v1/lobbies";
    const std::string refused_url = "http://127.0.0.1:1/oidc/v1/authorize";

    App app;
    HttpClientConfig config;
    config.ca_bundle.reset();
    app.add_plugin(HttpClientPlugin(config));
    app.insert_resource(Seen{});
    app.add_system(
        Phase::Update,
        [&](SystemContext& cx) {
            if (cx.local<bool>()) return;
            cx.local<bool>() = true;
            cx.write(std::get<HttpRequest>(HttpRequestBuilder(HttpMethod::Get, ok_url).build()));
            cx.write(std::get<HttpRequest>(HttpRequestBuilder(HttpMethod::Post, refused_url).build()));
        },
        "request_once");
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            for (const HttpResponse& r : cx.read<HttpResponse>()) cx.resource_mut<Seen>()->first_reader.push_back(r);
            for (const HttpTransportError& e : cx.read<HttpTransportError>())
                cx.resource_mut<Seen>()->errors.push_back(e);
        },
        "first_reader");
    app.add_system(
        Phase::Update,
        [](SystemContext& cx) {
            for (const HttpResponse& r : cx.read<HttpResponse>()) cx.resource_mut<Seen>()->second_reader.push_back(r);
        },
        "second_reader");

    const Seen& seen = app.world().resource<Seen>();
    ASSERT_TRUE(step_until(app, [&] { return !seen.first_reader.empty() && !seen.errors.empty(); }));
    for (int i = 0; i < 10; ++i) app.update(duration_from_secs(1.0 / 60.0));  // nothing more comes

    ASSERT_EQ(seen.first_reader.size(), 1u);
    EXPECT_EQ(seen.first_reader[0].url, ok_url);
    EXPECT_EQ(seen.first_reader[0].status, 500);
    EXPECT_EQ(seen.first_reader[0].reason, "Internal Server Error");
    EXPECT_EQ(seen.first_reader[0].text(), "down");
    ASSERT_EQ(seen.second_reader.size(), 1u);
    EXPECT_EQ(seen.second_reader[0].url, ok_url);
    ASSERT_EQ(seen.errors.size(), 1u);
    EXPECT_EQ(seen.errors[0].url, refused_url);
    EXPECT_EQ(service->requests().size(), 1u);
}

TEST(QuicClientPluginTest, ReportsBecomeMessagesAndTheResourceCarriesMessages) {
    auto certs = fakes::make_test_certs();
    ASSERT_TRUE(certs);
    fakes::QuicTestServerOptions o;
    o.cert_file = certs->server_cert.string();
    o.key_file = certs->server_key.string();
    fakes::QuicTestServer* raw = nullptr;
    fakes::QuicTestServerHandlers h;
    h.datagram = [&raw](fakes::PeerId p, std::span<const std::uint8_t> m) { raw->send(p, {m.begin(), m.end()}); };
    auto started = fakes::QuicTestServer::start(o, std::move(h));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<fakes::QuicTestServer>>(started));
    auto server = std::get<std::unique_ptr<fakes::QuicTestServer>>(std::move(started));
    raw = server.get();

    App app;
    QuicClientConfig config;
    config.ca_bundle = certs->ca.string();
    app.add_plugin(QuicClientPlugin(config));
    app.insert_resource(Seen{});
    // A 4 Hz step at 60 frames a second: 14 of 15 frames run no fixed step, and messages live two frames.
    app.world().resource_mut<Time<Fixed>>()->set_timestep_hz(4.0);
    app.add_system(
        Phase::FixedUpdate,
        [](SystemContext& cx) {
            for (const auto& e : cx.read<QuicConnectionEstablished>()) cx.resource_mut<Seen>()->quic.emplace_back(e);
            for (const auto& e : cx.read<QuicConnectionFailed>()) cx.resource_mut<Seen>()->quic.emplace_back(e);
            for (const auto& e : cx.read<QuicConnectionLost>()) cx.resource_mut<Seen>()->quic.emplace_back(e);
        },
        "collect_reports_on_fixed_steps");

    QuicClient& client = app.world().resource_mut<QuicClient>().bypass_change_detection();
    const SocketAddress to = server->address();
    auto id = client.open_connection(to, SocketAddress::unspecified_like(to), {"127.0.0.1"},
                                     ChannelsConfiguration::single_unreliable());
    ASSERT_TRUE(std::holds_alternative<ConnectionId>(id));
    ASSERT_EQ(client.set_default_channel(std::get<ConnectionId>(id), 0), std::nullopt);

    const Seen& seen = app.world().resource<Seen>();
    ASSERT_TRUE(step_until(app, [&] { return !seen.quic.empty(); }));
    ASSERT_TRUE(std::holds_alternative<QuicConnectionEstablished>(seen.quic[0]));
    EXPECT_EQ(std::get<QuicConnectionEstablished>(seen.quic[0]).id, std::get<ConnectionId>(id));

    const std::vector<std::uint8_t> hello = {1, 2, 3};
    ASSERT_EQ(client.send_message(hello), std::nullopt);
    std::optional<std::vector<std::uint8_t>> echoed;
    ASSERT_TRUE(step_until(app, [&] { return (echoed = client.receive_message()).has_value(); }));
    EXPECT_EQ(*echoed, hello);

    server->close_peers("bye");
    ASSERT_TRUE(step_until(app, [&] { return seen.quic.size() >= 2; }));
    ASSERT_EQ(seen.quic.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<QuicConnectionLost>(seen.quic[1]));
    server.reset();
    std::filesystem::remove_all(certs->dir);
}

}  // namespace
