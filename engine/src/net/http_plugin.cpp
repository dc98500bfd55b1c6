#include "engine/net/http_plugin.hpp"

#include "engine/core/system.hpp"

namespace engine::net {

void HttpClientPlugin::build(App& app) {
    app.insert_resource(HttpClient(config_));
    app.add_message<HttpRequest>();
    app.add_message<HttpResponse>();
    app.add_message<HttpTransportError>();
    app.add_system<poll_http_answers>(Phase::First);
    app.add_system<send_http_requests>(Phase::Last);
}

void poll_http_answers(SystemContext& cx) {
    // Polling is not a change of the client.
    std::vector<HttpAnswer> answers = cx.resource_mut<HttpClient>().bypass_change_detection().poll();
    for (HttpAnswer& a : answers) {
        std::visit([&cx](auto&& answer) { cx.write(std::move(answer)); }, std::move(a));
    }
}

void send_http_requests(SystemContext& cx) {
    auto requests = cx.read<HttpRequest>();
    if (requests.empty()) return;
    HttpClient& client = cx.resource_mut<HttpClient>().bypass_change_detection();
    for (const HttpRequest& r : requests) client.send(r);
}

}  // namespace engine::net
