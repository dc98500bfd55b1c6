#pragma once
// HTTP client: requests in, exactly one answer (a response or a transport error) out per request.
// Transfers run on a worker thread of their own (libcurl multi); the caller never waits on the network.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::net {

enum class HttpMethod : std::uint8_t { Get, Post, Put, Delete };

/// The method as written on the request line ("GET", "POST", "PUT", "DELETE").
std::string_view method_name(HttpMethod method);

struct HttpHeader {
    std::string name;
    std::string value;
    bool operator==(const HttpHeader&) const = default;
};

/// Tells one request from every other of the process; its answer carries the same id. 0 is no id.
using HttpRequestId = std::uint64_t;

/// A fresh id, unique within the process, never 0.
HttpRequestId next_http_request_id();

/// One request. The header list replaces every default header: beyond these only what HTTP itself needs
/// (Host, Content-Length) goes on the wire.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpHeader> headers;
    std::vector<std::uint8_t> body;
    /// Given by `HttpRequestBuilder::build`; a request sent with 0 gets a fresh one from `HttpClient::send`.
    HttpRequestId id = 0;
};

/// Why a request could not be built.
struct HttpBuildError {
    std::string text;
};

/// Assembles a request and checks it: the URL must be non-empty http:// or https://, header names and
/// values must not contain line breaks (no header injection), names must be tokens.
class HttpRequestBuilder {
public:
    HttpRequestBuilder(HttpMethod method, std::string url);
    /// Adds one header; the list is sent in this order.
    HttpRequestBuilder& header(std::string name, std::string value);
    /// Sets the body bytes (copied).
    HttpRequestBuilder& body(std::string_view bytes);
    /// Gives the request with a fresh id, or the reason it is not valid.
    std::variant<HttpRequest, HttpBuildError> build() const;

private:
    HttpRequest request_;
};

/// A finished exchange: the id and URL of its request, the status code and reason phrase of the status line,
/// the body.
struct HttpResponse {
    std::string url;
    std::uint16_t status = 0;
    std::string reason;
    std::vector<std::uint8_t> body;
    HttpRequestId id = 0;
    /// The body viewed as text.
    std::string_view text() const { return {reinterpret_cast<const char*>(body.data()), body.size()}; }
};

/// A request that ended without a response (refused, timed out, TLS failure, oversize answer, ...).
struct HttpTransportError {
    std::string url;
    std::string text;
    HttpRequestId id = 0;
};

using HttpAnswer = std::variant<HttpResponse, HttpTransportError>;

/// The URL an answer belongs to.
const std::string& answer_url(const HttpAnswer& answer);
/// The id of the request an answer belongs to.
HttpRequestId answer_id(const HttpAnswer& answer);

struct HttpClientConfig {
    /// Larger bodies end the transfer with a transport error.
    std::size_t max_response_bytes = std::size_t{8} << 20;
    /// Generous on purpose: the callers' own request timers (30 s, 60 s) decide first.
    std::chrono::milliseconds connect_timeout{75'000};
    std::chrono::milliseconds total_timeout{90'000};
    /// CA bundle to trust instead of the default file; none: the system trust store.
    std::optional<std::string> ca_bundle;
    /// Open connections at most; further transfers wait for one.
    long max_connections = 16;

    /// Defaults, with `ca_bundle` taken from the standard SSL_CERT_FILE variable when it is set.
    static HttpClientConfig from_environment();
};

/// Runs requests on its own worker thread. Movable, not copyable; destroying it aborts what is in flight.
class HttpClient {
public:
    explicit HttpClient(HttpClientConfig config = HttpClientConfig::from_environment());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;

    /// Queues a request; never blocks. Its answer arrives through `poll`; returns the request's id.
    HttpRequestId send(HttpRequest request);
    /// Every answer finished since the last call, in the order the transfers finished; never blocks.
    std::vector<HttpAnswer> poll();
    /// Requests sent whose answers have not yet been taken by `poll`.
    std::size_t pending() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
