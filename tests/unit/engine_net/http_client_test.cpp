#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "engine/net/http.hpp"
#include "fake_lobby_service.hpp"
#include "support/wait.hpp"
#include "test_certs.hpp"

namespace {

using namespace engine::net;
using fakes::FakeLobbyService;
using fakes::LobbyRoute;
using fakes::ScriptedAnswer;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// Polls until `count` answers arrived or the deadline passed.
std::vector<HttpAnswer> wait_answers(HttpClient& client, std::size_t count,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::vector<HttpAnswer> all;
    test_support::wait_until(
        [&] {
            for (auto& a : client.poll()) all.push_back(std::move(a));
            return all.size() >= count;
        },
        limit);
    return all;
}

HttpRequest request(HttpMethod method, std::string url, std::vector<HttpHeader> headers = {},
                    std::string_view body = {}) {
    HttpRequestBuilder b(method, std::move(url));
    for (auto& h : headers) b.header(h.name, h.value);
    b.body(body);
    auto built = b.build();
    EXPECT_TRUE(std::holds_alternative<HttpRequest>(built));
    return std::get<HttpRequest>(std::move(built));
}

HttpClientConfig plain_config() {
    HttpClientConfig c;
    c.ca_bundle.reset();
    return c;
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        service_ = FakeLobbyService::start();
        ASSERT_TRUE(service_);
    }
    std::unique_ptr<FakeLobbyService> service_;
};

TEST(HttpRequestBuilderTest, RejectsWhatCannotBeSentSafely) {
    struct Case {
        std::string url;
        HttpHeader header;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:1/x", {"Authorization", "Bearer t"}, true},
        {"HTTPS://example.invalid/", {"Content-Type", "application/json"}, true},
        {"", {"A", "b"}, false},
        {"ftp://127.0.0.1/x", {"A", "b"}, false},
        {"file:///etc/passwd", {"A", "b"}, false},
        {"http://127.0.0.1/a b", {"A", "b"}, false},
        {"http://127.0.0.1/", {"X-Evil", "v\r\nInjected: 1"}, false},
        {"http://127.0.0.1/", {"Bad Name", "v"}, false},
        {"http://127.0.0.1/", {"", "v"}, false},
    };
    for (const Case& c : cases) {
        auto built = HttpRequestBuilder(HttpMethod::Get, c.url).header(c.header.name, c.header.value).build();
        EXPECT_EQ(std::holds_alternative<HttpRequest>(built), c.ok) << c.url << " " << c.header.name;
    }
    auto empty = HttpRequestBuilder(HttpMethod::Get, "").build();
    ASSERT_TRUE(std::holds_alternative<HttpBuildError>(empty));
    EXPECT_EQ(std::get<HttpBuildError>(empty).text, "empty URL");
}

TEST_F(HttpClientTest, SendsExactlyTheHeaderListAskedFor) {
    service_->script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, "{}"));
    service_->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, "{}"));
    service_->script(LobbyRoute::LeaveLobby, ScriptedAnswer::respond(204));
    service_->script(LobbyRoute::UpdateSettings, ScriptedAnswer::respond(204));
    service_->script(LobbyRoute::StartLobby, ScriptedAnswer::respond(202));
    const std::string base = service_->base_url();
    const std::string host = "127.0.0.1:" + std::to_string(service_->port());
    const HttpHeader auth{"Authorization", "Bearer tok"};
    const HttpHeader json{"Content-Type", "application/json"};
    struct Case {
        HttpMethod method;
        std::string path;
        std::vector<HttpHeader> headers;
        std::string body;
        std::vector<std::pair<std::string, std::string>> expected_extra;  // what HTTP itself adds
    };
    const std::vector<Case> cases = {
        {HttpMethod::Get, "/game-client/v1/lobbies/abc", {auth}, "", {{"Host", host}}},
        {HttpMethod::Post,
         "/game-client/v1/lobbies",
         {auth, json},
         R"({"name":"x"})",
         {{"Host", host}, {"Content-Length", "12"}}},
        {HttpMethod::Post, "/game-client/v1/lobbies/abc/start", {auth}, "", {{"Host", host}, {"Content-Length", "0"}}},
        {HttpMethod::Put,
         "/game-client/v1/lobbies/abc/settings",
         {auth, json},
         R"({"teams":2})",
         {{"Host", host}, {"Content-Length", "11"}}},
        {HttpMethod::Delete, "/game-client/v1/lobbies/abc/players/u1", {auth}, "", {{"Host", host}}},
        {HttpMethod::Get, "/game-client/v1/lobbies/abc", {}, "", {{"Host", host}}},
        // A body does not change the method on the request line.
        {HttpMethod::Get, "/game-client/v1/lobbies/abc", {auth}, "q=1", {{"Host", host}, {"Content-Length", "3"}}},
    };
    HttpClient client(plain_config());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        client.send(request(c.method, base + c.path, c.headers, c.body));
        auto answers = wait_answers(client, 1);
        ASSERT_EQ(answers.size(), 1u) << i;
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(answers[0])) << std::get<HttpTransportError>(answers[0]).text;
        auto recorded = service_->requests();
        ASSERT_EQ(recorded.size(), i + 1);
        const auto& r = recorded.back();
        EXPECT_EQ(r.method, method_name(c.method));
        EXPECT_EQ(r.path, c.path);
        if (c.method != HttpMethod::Get) {  // the fake reads no body of a GET
            EXPECT_EQ(r.body, c.body);
        }
        auto expected = c.expected_extra;
        for (const auto& h : c.headers) expected.emplace_back(h.name, h.value);
        EXPECT_THAT(r.headers, UnorderedElementsAreArray(expected)) << "case " << i;
    }
}

TEST_F(HttpClientTest, StatusAndReasonPhraseArriveAsResponse) {
    struct Case {
        LobbyRoute route;
        HttpMethod method;
        std::string path;
        ScriptedAnswer answer;
        std::uint16_t status;
        std::string reason;
    };
    ScriptedAnswer redirect = ScriptedAnswer::respond(302, "moved");
    redirect.headers = {{"Location", "/oidc/v1/register"}};
    const Case cases[] = {
        {LobbyRoute::Authorize, HttpMethod::Post, "/oidc/v1/authorize", ScriptedAnswer::respond(500, "oops"), 500,
         "Internal Server Error"},
        {LobbyRoute::Authorize, HttpMethod::Post, "/oidc/v1/authorize", ScriptedAnswer::respond(401), 401,
         "Unauthorized"},
        {LobbyRoute::Register, HttpMethod::Post, "/oidc/v1/register", ScriptedAnswer::respond(201), 201, "Created"},
        {LobbyRoute::ListLobbies, HttpMethod::Get, "/game-client/v1/lobbies", ScriptedAnswer::respond(200, "[]"), 200,
         "OK"},
        // Redirects are answers, never followed.
        {LobbyRoute::Authorize, HttpMethod::Post, "/oidc/v1/authorize", redirect, 302, "Found"},
    };
    HttpClient client(plain_config());
    for (const Case& c : cases) {
        service_->script_once(c.route, c.answer);
        const std::string url = service_->base_url() + c.path;
        client.send(request(c.method, url));
        auto answers = wait_answers(client, 1);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(answers[0])) << std::get<HttpTransportError>(answers[0]).text;
        const auto& r = std::get<HttpResponse>(answers[0]);
        EXPECT_EQ(r.url, url);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.text(), c.answer.body);
    }
    EXPECT_EQ(service_->requests().size(), std::size(cases));  // the redirect target was never asked for
}

// A request message need not come from the builder: the client checks it again before anything is sent.
TEST_F(HttpClientTest, RequestsThatSkippedTheBuilderAreCheckedBeforeSending) {
    service_->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, "{}"));
    const std::string url = service_->base_url() + "/game-client/v1/lobbies/abc";
    struct Case {
        HttpRequest request;
        std::string text_part;
    };
    const Case cases[] = {
        {{HttpMethod::Get, url + "?1", {{"X-A", "v\r\nInjected: 1"}}, {}}, "invalid value of header X-A"},
        {{HttpMethod::Post, url + "?2", {{"Bad Name", "v"}}, {}}, "invalid header name"},
        {{HttpMethod::Get, url + "\r\nInjected: 1", {}, {}}, "invalid character in URL"},
        {{HttpMethod::Get, "file:///etc/passwd", {}, {}}, "unsupported URL scheme"},
        {{HttpMethod::Get, "", {}, {}}, "empty URL"},
    };
    HttpClient client(plain_config());
    for (const Case& c : cases) client.send(c.request);
    client.send(request(HttpMethod::Get, url));  // a sound request behind them still goes out
    auto answers = wait_answers(client, std::size(cases) + 1);
    ASSERT_EQ(answers.size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        auto it = std::find_if(answers.begin(), answers.end(), [&](const HttpAnswer& a) {
            return answer_url(a) == c.request.url && std::holds_alternative<HttpTransportError>(a);
        });
        ASSERT_NE(it, answers.end()) << c.text_part;
        EXPECT_THAT(std::get<HttpTransportError>(*it).text, HasSubstr(c.text_part));
    }
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                            [](const HttpAnswer& a) { return std::holds_alternative<HttpResponse>(a); }),
              1);
    auto recorded = service_->requests();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_FALSE(recorded[0].header("Injected"));
    EXPECT_EQ(client.pending(), 0u);
}

int refused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);  // nobody listens there any more
    return ntohs(a.sin_port);
}

TEST_F(HttpClientTest, FailuresWithoutResponseArriveAsTransportErrors) {
    service_->script(LobbyRoute::ListLobbies, ScriptedAnswer::no_answer());
    service_->script(LobbyRoute::PollLobby, ScriptedAnswer::close_connection());
    service_->script(LobbyRoute::Authorize, ScriptedAnswer::respond(200, std::string(5000, 'x')));
    ScriptedAnswer endless = ScriptedAnswer::respond(200, std::string(50000, 'y'));  // no length announced
    endless.chunked = true;
    service_->script(LobbyRoute::Register, endless);
    struct Case {
        HttpMethod method;
        std::string url;
        std::string text_part;
    };
    const std::string base = service_->base_url();
    const Case cases[] = {
        {HttpMethod::Post, "http://127.0.0.1:" + std::to_string(refused_port()) + "/oidc/v1/authorize", "connect"},
        {HttpMethod::Get, base + "/game-client/v1/lobbies", "Timeout"},
        {HttpMethod::Get, base + "/game-client/v1/lobbies/abc", "closed"},
        {HttpMethod::Post, base + "/oidc/v1/authorize", "larger than 1000 bytes"},
        {HttpMethod::Post, base + "/oidc/v1/register", "larger than 1000 bytes"},
    };
    HttpClientConfig config = plain_config();
    config.total_timeout = std::chrono::milliseconds(600);
    config.max_response_bytes = 1000;
    HttpClient client(config);
    for (const Case& c : cases) client.send(request(c.method, c.url));
    auto answers = wait_answers(client, std::size(cases));
    ASSERT_EQ(answers.size(), std::size(cases));
    EXPECT_TRUE(client.poll().empty());
    for (const Case& c : cases) {
        auto it =
            std::find_if(answers.begin(), answers.end(), [&](const HttpAnswer& a) { return answer_url(a) == c.url; });
        ASSERT_NE(it, answers.end()) << c.url;
        ASSERT_TRUE(std::holds_alternative<HttpTransportError>(*it)) << c.url;
        EXPECT_THAT(std::get<HttpTransportError>(*it).text, HasSubstr(c.text_part)) << c.url;
    }
}

TEST_F(HttpClientTest, ThousandRequestsInFlightGetOneAnswerEach) {
    service_->script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, "{}"));
    constexpr int kCount = 1000;
    HttpClient client(plain_config());
    for (int i = 0; i < kCount; ++i)
        client.send(request(HttpMethod::Get, service_->base_url() + "/game-client/v1/lobbies/" + std::to_string(i)));
    EXPECT_EQ(client.pending(), static_cast<std::size_t>(kCount));
    auto answers = wait_answers(client, kCount, std::chrono::seconds(60));
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(kCount));
    std::map<std::string, int> per_url;
    for (const auto& a : answers) {
        EXPECT_TRUE(std::holds_alternative<HttpResponse>(a));
        ++per_url[answer_url(a)];
    }
    EXPECT_EQ(per_url.size(), static_cast<std::size_t>(kCount));
    EXPECT_TRUE(std::all_of(per_url.begin(), per_url.end(), [](const auto& kv) { return kv.second == 1; }));
    EXPECT_TRUE(test_support::receive_within([&] { return client.poll(); }, std::chrono::milliseconds(50)).empty());
    EXPECT_EQ(client.pending(), 0u);
}

// Answers finish out of order; each carries the id and the URL of the request that asked for it, also when
// several requests share one URL and when the request never reached the network.
TEST_F(HttpClientTest, EveryAnswerCarriesTheIdOfItsRequest) {
    ScriptedAnswer slow = ScriptedAnswer::respond(200, "slow");
    slow.delay = std::chrono::milliseconds(300);
    service_->script_once(LobbyRoute::ListLobbies, slow);
    service_->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "fast"));
    const std::string url = service_->base_url() + "/game-client/v1/lobbies";
    HttpClient client(plain_config());
    const HttpRequest first = request(HttpMethod::Get, url);
    const HttpRequestId first_id = client.send(first);
    EXPECT_EQ(first_id, first.id);
    ASSERT_TRUE(service_->wait_for_requests(1, std::chrono::seconds(5)));
    const HttpRequestId second_id = client.send(request(HttpMethod::Get, url));
    HttpRequest unbuilt{HttpMethod::Get, url, {}, {}};  // never went through the builder: the client gives an id
    const HttpRequestId third_id = client.send(unbuilt);
    const HttpRequestId refused_id = client.send(HttpRequest{HttpMethod::Get, "ftp://x", {}, {}});
    const std::set<HttpRequestId> ids = {first_id, second_id, third_id, refused_id};
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(0), 0u);

    auto answers = wait_answers(client, 4);
    ASSERT_EQ(answers.size(), 4u);
    std::map<HttpRequestId, std::string> bodies;
    for (const auto& a : answers) {
        if (const auto* r = std::get_if<HttpResponse>(&a)) {
            EXPECT_EQ(r->url, url);
            bodies[r->id] = std::string(r->text());
        } else {
            EXPECT_EQ(answer_id(a), refused_id);
            EXPECT_EQ(answer_url(a), "ftp://x");
        }
    }
    EXPECT_EQ(bodies[first_id], "slow");
    EXPECT_EQ(bodies[second_id], "fast");
    EXPECT_EQ(bodies[third_id], "fast");
    EXPECT_EQ(answer_id(answers.back()), first_id);  // the slow first request finished last
}

// Requests still held by the service, or not yet started, must not keep the client from going away.
TEST_F(HttpClientTest, DestroyingTheClientWithRequestsInFlightEndsAtOnce) {
    service_->script(LobbyRoute::ListLobbies, ScriptedAnswer::no_answer());
    const std::string url = service_->base_url() + "/game-client/v1/lobbies";
    auto client = std::make_unique<HttpClient>(plain_config());
    for (int i = 0; i < 4; ++i) client->send(request(HttpMethod::Get, url));
    ASSERT_TRUE(service_->wait_for_requests(4, std::chrono::seconds(5)));
    for (int i = 0; i < 40; ++i) client->send(request(HttpMethod::Get, url));  // some never start
    const auto t0 = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

class HttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { certs_ = fakes::make_test_certs(); }
    static void TearDownTestSuite() {
        if (certs_) std::filesystem::remove_all(certs_->dir);
    }
    static inline std::optional<fakes::TestCerts> certs_;
};

TEST_F(HttpsTest, TrustsTheTestCaOnlyWhenSslCertFileNamesIt) {
    ASSERT_TRUE(certs_);
    for (const char* host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        auto service = FakeLobbyService::start(
            {.host = host, .cert_file = certs_->server_cert.string(), .key_file = certs_->server_key.string()});
        ASSERT_TRUE(service);
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
        const std::string url = service->base_url() + "/game-client/v1/lobbies";
        ASSERT_THAT(url, ::testing::StartsWith("https://"));

        ::setenv("SSL_CERT_FILE", certs_->ca.c_str(), 1);
        HttpClient trusting;  // reads SSL_CERT_FILE
        ::unsetenv("SSL_CERT_FILE");
        HttpClient default_trust;

        trusting.send(request(HttpMethod::Get, url));
        default_trust.send(request(HttpMethod::Get, url));
        auto ok = wait_answers(trusting, 1);
        auto refused = wait_answers(default_trust, 1);
        ASSERT_EQ(ok.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HttpResponse>(ok[0])) << std::get<HttpTransportError>(ok[0]).text;
        EXPECT_EQ(std::get<HttpResponse>(ok[0]).status, 200);
        ASSERT_EQ(refused.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HttpTransportError>(refused[0]));
        EXPECT_THAT(std::get<HttpTransportError>(refused[0]).text, HasSubstr("certificate"));
        EXPECT_EQ(std::get<HttpTransportError>(refused[0]).url, url);
        EXPECT_EQ(service->requests().size(), 1u);  // the untrusted attempt never got to send its request
    }
}

// Verification is never relaxed: a certificate for another name, or one no trusted authority signed, ends the
// request before it is sent, even with the test CA trusted.
TEST_F(HttpsTest, RefusesCertificatesOfAnotherNameOrAnUnknownIssuer) {
    ASSERT_TRUE(certs_);
    struct Case {
        const char* name;
        std::filesystem::path cert;
        std::filesystem::path key;
        std::string text_part;
    };
    const Case cases[] = {
        {"other name", certs_->other_name_cert, certs_->other_name_key, "subject name"},
        {"self-signed", certs_->untrusted_cert, certs_->untrusted_key, "certificate"},
    };
    HttpClientConfig config = plain_config();
    config.ca_bundle = certs_->ca.string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service =
            FakeLobbyService::start({.host = "127.0.0.1", .cert_file = c.cert.string(), .key_file = c.key.string()});
        ASSERT_TRUE(service);
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
        HttpClient client(config);
        const std::string url = service->base_url() + "/game-client/v1/lobbies";
        client.send(request(HttpMethod::Get, url));
        auto answers = wait_answers(client, 1);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(std::holds_alternative<HttpTransportError>(answers[0]));
        EXPECT_THAT(std::get<HttpTransportError>(answers[0]).text, HasSubstr(c.text_part));
        EXPECT_EQ(answer_url(answers[0]), url);
        EXPECT_TRUE(service->requests().empty());
    }
}

}  // namespace
