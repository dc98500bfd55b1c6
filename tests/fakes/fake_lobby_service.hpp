#pragma once
// Fake account and lobby service over HTTP or HTTPS on loopback (cpp-httplib).
// Every route answers from its script; every request is recorded with method, path, headers and raw body.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fakes {

enum class LobbyRoute : std::uint8_t {
    Authorize,       // POST /oidc/v1/authorize
    Register,        // POST /oidc/v1/register
    ListLobbies,     // GET  /game-client/v1/lobbies
    CreateLobby,     // POST /game-client/v1/lobbies
    PollLobby,       // GET  /game-client/v1/lobbies/{lobby}
    JoinLobby,       // POST /game-client/v1/lobbies/{lobby}/players
    LeaveLobby,      // DELETE /game-client/v1/lobbies/{lobby}/players/{user}
    StartLobby,      // POST /game-client/v1/lobbies/{lobby}/start
    UpdateSettings,  // PUT  /game-client/v1/lobbies/{lobby}/settings
};
inline constexpr std::size_t kLobbyRouteCount = 9;

/// What a route does with one request. The reason phrase on the status line is the standard one of the code.
struct ScriptedAnswer {
    enum class Kind : std::uint8_t {
        Respond,          // answer with status, headers and body after `delay`
        NoAnswer,         // hold the request without answering until the service stops
        Held,             // hold the request until `release_held` lets it answer (status, body) or the service stops
        CloseConnection,  // send the status line and headers, then close the socket before the body
    };
    Kind kind = Kind::Respond;
    int status = 200;
    std::string body;
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
    bool chunked = false;  // send the body in chunks, without a Content-Length

    static ScriptedAnswer respond(int status, std::string body = {}) {
        ScriptedAnswer a;
        a.status = status;
        a.body = std::move(body);
        return a;
    }
    static ScriptedAnswer no_answer() {
        ScriptedAnswer a;
        a.kind = Kind::NoAnswer;
        return a;
    }
    static ScriptedAnswer held(int status, std::string body = {}) {
        ScriptedAnswer a = respond(status, std::move(body));
        a.kind = Kind::Held;
        return a;
    }
    static ScriptedAnswer close_connection() {
        ScriptedAnswer a;
        a.kind = Kind::CloseConnection;
        return a;
    }
};

struct RecordedRequest {
    std::optional<LobbyRoute> route;  // none for a path no route serves (answered 404)
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // as received, minus the server's own bookkeeping
    std::string body;

    /// The value of a header (names compare without case); none when absent.
    std::optional<std::string> header(std::string_view name) const;
};

/// The one account a locally played service knows.
struct SeededAccount {
    std::string username = "player";
    std::string password = "secret";
};

struct FakeLobbyServiceOptions {
    std::string host = "127.0.0.1";  // or "::1"
    int port = 0;                    // 0: an ephemeral port
    std::string cert_file;           // both set: HTTPS
    std::string key_file;
};

class FakeLobbyService {
public:
    /// Binds and starts serving on a thread of its own; none when the socket or TLS set-up fails.
    static std::unique_ptr<FakeLobbyService> start(const FakeLobbyServiceOptions& options = {});
    ~FakeLobbyService();

    /// "http://127.0.0.1:PORT" or "https://...", no trailing slash.
    std::string base_url() const;
    int port() const { return port_; }

    /// Sets the standing answer of a route (used whenever no one-shot answer is queued). Unscripted: 404.
    void script(LobbyRoute route, ScriptedAnswer answer);
    /// Queues an answer used once, before the standing one.
    void script_once(LobbyRoute route, ScriptedAnswer answer);
    /// Scripts every route as a friendly service would answer: sign-in succeeds, one open lobby whose poll
    /// names the given game server.
    void script_happy_path(const std::string& game_host, std::uint16_t game_port, const std::string& game_token);

    /// Scripts the routes for local play: sign-in checks `account` (an unknown name is answered 404, a wrong
    /// password 401), the list holds one open lobby owned by the account, and its polls name no game server
    /// until the lobby is started, then the given one.
    /// It also keeps what players do: registering adds an account that can then sign in (a taken name is
    /// answered 409, a body without both fields 400); a signed-in account creates lobbies (201 with the
    /// lobby, owned by it), which are listed and polled until their owner leaves them and hand over to the
    /// same game server when started; a poll of any other lobby is answered 404. Each registered account
    /// has a token of its own.
    void script_local_play(const SeededAccount& account, const std::string& game_host, std::uint16_t game_port,
                           const std::string& game_token);

    /// Local play: the lobbies' games are over; their polls name no game server until they are started again.
    void end_local_game();

    std::vector<RecordedRequest> requests() const;
    /// Waits until at least `count` requests were recorded; false on time-out.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const;
    /// Lets one held request answer.
    void release_held();
    /// Ends every held request (NoAnswer, delays) and stops serving. Idempotent.
    void stop();

private:
    FakeLobbyService() = default;
    void install_routes();
    void handle(LobbyRoute route, const httplib::Request& request, httplib::Response& response);
    void record(std::optional<LobbyRoute> route, const httplib::Request& request);
    /// Local play: turns the standing `answer` into the one for this request and keeps what it changes; with
    /// mutex_ held.
    void answer_local_play(LobbyRoute route, const httplib::Request& request, ScriptedAnswer& answer);

    struct Account {
        std::string username;
        std::string password;
        std::string user_id;
        std::string token;
    };
    struct CreatedLobby {
        std::string lobby_id;
        std::string name;
        const Account* owner;  // into LocalPlay::accounts, which never shrinks
        bool started = false;
    };
    struct LocalPlay {
        std::string game_server;       // the JSON object polls name once a lobby is started
        std::deque<Account> accounts;  // the seeded one first
        std::vector<CreatedLobby> lobbies;
        std::size_t lobbies_created = 0;
    };

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string host_;
    int port_ = 0;
    bool tls_ = false;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::size_t releases_ = 0;  // held requests allowed to answer
    std::vector<RecordedRequest> requests_;
    std::vector<ScriptedAnswer> standing_;
    std::vector<std::vector<ScriptedAnswer>> once_;
    std::optional<LocalPlay> local_;                  // accounts checked by standing sign-in answers
    std::optional<ScriptedAnswer> poll_after_start_;  // the standing poll answer once a start is answered
    std::optional<ScriptedAnswer> list_after_start_;  // the standing list answer once a start is answered
    std::optional<ScriptedAnswer> poll_before_start_;
    std::optional<ScriptedAnswer> list_before_start_;
};

}  // namespace fakes
