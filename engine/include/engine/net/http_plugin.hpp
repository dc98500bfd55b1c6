#pragma once
// The HTTP client as an engine feature: requests are messages in, answers are messages out.

#include "engine/core/app.hpp"
#include "engine/net/http.hpp"

namespace engine::net {

/// Adds the resource `HttpClient`, the messages `HttpRequest` (write one to send it), `HttpResponse` and
/// `HttpTransportError` (exactly one of them per request; each reader has its own cursor), and the systems
/// `poll_http_answers` (First: finished transfers become answer messages, never waiting) and
/// `send_http_requests` (Last: hands the frame's requests to the client).
class HttpClientPlugin : public Plugin {
public:
    explicit HttpClientPlugin(HttpClientConfig config = HttpClientConfig::from_environment())
        : config_(std::move(config)) {}
    void build(App& app) override;

private:
    HttpClientConfig config_;
};

/// Writes every finished answer as an `HttpResponse` or `HttpTransportError` message.
void poll_http_answers(SystemContext& cx);
/// Sends every `HttpRequest` message not yet sent.
void send_http_requests(SystemContext& cx);

}  // namespace engine::net
