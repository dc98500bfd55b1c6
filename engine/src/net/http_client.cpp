// HTTP client over libcurl's multi interface on one worker thread.
//
// Worker loop steps:
//   1. adopt_new_requests   move queued requests into easy handles attached to the multi handle
//   2. perform              let curl drive every transfer
//   3. collect_finished     turn each finished transfer into exactly one answer
//   4. wait                 curl_multi_poll until a socket is ready, a timer is due or `send` wakes us

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include "engine/net/http.hpp"

namespace engine::net {

std::string_view method_name(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
        case HttpMethod::Delete:
            return "DELETE";
    }
    return "GET";
}

const std::string& answer_url(const HttpAnswer& answer) {
    return std::visit([](const auto& a) -> const std::string& { return a.url; }, answer);
}

HttpRequestId answer_id(const HttpAnswer& answer) {
    return std::visit([](const auto& a) { return a.id; }, answer);
}

HttpRequestId next_http_request_id() {
    static std::atomic<HttpRequestId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

HttpRequestBuilder::HttpRequestBuilder(HttpMethod method, std::string url) {
    request_.method = method;
    request_.url = std::move(url);
}

HttpRequestBuilder& HttpRequestBuilder::header(std::string name, std::string value) {
    request_.headers.push_back({std::move(name), std::move(value)});
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::body(std::string_view bytes) {
    request_.body.assign(bytes.begin(), bytes.end());
    return *this;
}

namespace {

bool is_token_char(unsigned char c) {
    return std::isalnum(c) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

namespace {

// Why a request cannot be sent safely, or none. The builder and the worker both ask: a request written
// straight into a message never went through the builder.
std::optional<std::string> request_problem(const HttpRequest& request) {
    const std::string& url = request.url;
    if (url.empty()) return "empty URL";
    if (!starts_with_nocase(url, "http://") && !starts_with_nocase(url, "https://"))
        return "unsupported URL scheme: " + url;
    if (url.find_first_of(std::string_view("\r\n\0 ", 4)) != std::string::npos) return "invalid character in URL";
    for (const HttpHeader& h : request.headers) {
        if (h.name.empty() || !std::all_of(h.name.begin(), h.name.end(),
                                           [](char c) { return is_token_char(static_cast<unsigned char>(c)); })) {
            return "invalid header name: " + h.name;
        }
        if (h.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "invalid value of header " + h.name;
    }
    return std::nullopt;
}

}  // namespace

std::variant<HttpRequest, HttpBuildError> HttpRequestBuilder::build() const {
    if (auto problem = request_problem(request_)) return HttpBuildError{std::move(*problem)};
    HttpRequest request = request_;
    request.id = next_http_request_id();
    return request;
}

HttpClientConfig HttpClientConfig::from_environment() {
    HttpClientConfig config;
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') config.ca_bundle = file;
    return config;
}

namespace {

// Headers curl adds by itself; each is suppressed unless the request names it.
constexpr std::string_view kCurlDefaultHeaders[] = {"Accept", "Expect", "Content-Type"};

bool names_header(const HttpRequest& request, std::string_view name) {
    return std::any_of(request.headers.begin(), request.headers.end(), [&](const HttpHeader& h) {
        return h.name.size() == name.size() &&
               std::equal(h.name.begin(), h.name.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    });
}

struct Transfer {
    HttpRequest request;
    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    std::size_t max_body = 0;
    std::uint16_t status = 0;
    std::string reason;
    std::vector<std::uint8_t> body;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy != nullptr) curl_easy_cleanup(easy);
        if (header_list != nullptr) curl_slist_free_all(header_list);
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body.size() + n > t->max_body) {
        t->too_large = true;
        return 0;  // aborts the transfer
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 500 Internal Server Error").
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        t->reason.clear();
        const auto first = line.find(' ');
        if (first != std::string_view::npos) {
            const auto second = line.find(' ', first + 1);
            if (second != std::string_view::npos) t->reason = std::string(line.substr(second + 1));
        }
    }
    return n;
}

}  // namespace

struct HttpClient::Impl {
    HttpClientConfig config;
    CURLM* multi = nullptr;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> pending{0};

    std::mutex mutex;  // guards `incoming` and `answers`
    std::vector<HttpRequest> incoming;
    std::vector<HttpAnswer> answers;

    std::list<Transfer> running;  // worker thread only

    explicit Impl(HttpClientConfig c) : config(std::move(c)) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, config.max_connections);
        worker = std::thread([this] { run(); });
    }

    ~Impl() {
        stopping = true;
        curl_multi_wakeup(multi);
        worker.join();
        for (Transfer& t : running) curl_multi_remove_handle(multi, t.easy);
        running.clear();
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    void answer(HttpAnswer a) {
        std::lock_guard lock(mutex);
        answers.push_back(std::move(a));
    }

    void run() {
        while (!stopping) {
            adopt_new_requests();
            int still_running = 0;
            curl_multi_perform(multi, &still_running);
            collect_finished();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void adopt_new_requests() {
        std::vector<HttpRequest> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(incoming);
        }
        for (HttpRequest& request : batch) start(std::move(request));
    }

    void start(HttpRequest request) {
        if (auto problem = request_problem(request)) {
            answer(HttpTransportError{request.url, "invalid request: " + *problem, request.id});
            return;
        }
        Transfer& t = running.emplace_back();
        t.request = std::move(request);
        t.max_body = config.max_response_bytes;
        t.easy = curl_easy_init();
        if (t.easy == nullptr) {
            answer(HttpTransportError{t.request.url, "cannot create transfer", t.request.id});
            running.pop_back();
            return;
        }
        CURL* e = t.easy;
        const HttpRequest& r = t.request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));  // keeps the reason phrase
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (config.ca_bundle) curl_easy_setopt(e, CURLOPT_CAINFO, config.ca_bundle->c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connect_timeout.count()));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(config.total_timeout.count()));
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config.max_response_bytes));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);

        switch (r.method) {
            case HttpMethod::Get:
                curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Post:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                break;
            case HttpMethod::Put:
                curl_easy_setopt(e, CURLOPT_POST, 1L);
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                break;
            case HttpMethod::Delete:
                curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
                break;
        }
        if (r.method == HttpMethod::Post || r.method == HttpMethod::Put || !r.body.empty()) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(r.body.data()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // A body turns curl's GET into a POST; the request line keeps the method asked for.
            if (r.method == HttpMethod::Get) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        }

        for (const HttpHeader& h : r.headers) {
            // "Name;" is curl's spelling of a header with an empty value.
            const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            t.header_list = curl_slist_append(t.header_list, line.c_str());
        }
        for (std::string_view name : kCurlDefaultHeaders) {
            if (!names_header(r, name))
                t.header_list = curl_slist_append(t.header_list, (std::string(name) + ":").c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.header_list);

        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            answer(HttpTransportError{t.request.url, "cannot start transfer", t.request.id});
            running.pop_back();
        }
    }

    void collect_finished() {
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            const CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            if (code == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
                answer(HttpResponse{t->request.url, static_cast<std::uint16_t>(status), std::move(t->reason),
                                    std::move(t->body), t->request.id});
            } else if (t->too_large || code == CURLE_FILESIZE_EXCEEDED) {
                answer(HttpTransportError{
                    t->request.url, "response larger than " + std::to_string(config.max_response_bytes) + " bytes",
                    t->request.id});
            } else {
                std::string text = curl_easy_strerror(code);
                if (t->error[0] != '\0') text += std::string(": ") + t->error;
                answer(HttpTransportError{t->request.url, std::move(text), t->request.id});
            }
            running.remove_if([t](const Transfer& x) { return &x == t; });
        }
    }
};

HttpClient::HttpClient(HttpClientConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {}
// Defaulted here, where Impl is complete, as unique_ptr needs for destruction.
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

HttpRequestId HttpClient::send(HttpRequest request) {
    if (request.id == 0) request.id = next_http_request_id();
    const HttpRequestId id = request.id;
    impl_->pending.fetch_add(1);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->incoming.push_back(std::move(request));
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

std::vector<HttpAnswer> HttpClient::poll() {
    std::vector<HttpAnswer> out;
    {
        std::lock_guard lock(impl_->mutex);
        out.swap(impl_->answers);
    }
    impl_->pending.fetch_sub(out.size());
    return out;
}

std::size_t HttpClient::pending() const {
    return impl_->pending.load();
}

}  // namespace engine::net
