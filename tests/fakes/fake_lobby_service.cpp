#include "fake_lobby_service.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace fakes {

namespace {

bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// cpp-httplib files these next to the real headers.
bool is_bookkeeping_header(std::string_view name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Fixed ids keep the answers consistent: the user id returned by sign-in is also the lobby's owner
// and its one player.
constexpr const char* kLobbyId = "0b5e3c57-3f5a-4a8e-9c43-2f1d3a6b7c80";
constexpr const char* kOwnerId = "5a1f2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (same_name(k, name)) return v;
    }
    return std::nullopt;
}

std::unique_ptr<FakeLobbyService> FakeLobbyService::start(const FakeLobbyServiceOptions& options) {
    std::unique_ptr<FakeLobbyService> s(new FakeLobbyService());
    s->tls_ = !options.cert_file.empty() && !options.key_file.empty();
    if (s->tls_) {
        s->server_ = std::make_unique<httplib::SSLServer>(options.cert_file.c_str(), options.key_file.c_str());
    } else {
        s->server_ = std::make_unique<httplib::Server>();
    }
    if (!s->server_->is_valid()) return nullptr;
    s->host_ = options.host;
    s->standing_.assign(kLobbyRouteCount, ScriptedAnswer::respond(404));
    s->once_.assign(kLobbyRouteCount, {});
    // Enough workers for many keep-alive connections at once; held requests occupy one each.
    s->server_->new_task_queue = [] { return new httplib::ThreadPool(48); };
    s->server_->set_keep_alive_timeout(2);
    s->install_routes();
    s->port_ = options.port == 0 ? s->server_->bind_to_any_port(options.host) : options.port;
    if (options.port != 0 && !s->server_->bind_to_port(options.host, options.port)) return nullptr;
    if (s->port_ <= 0) return nullptr;
    s->thread_ = std::thread([srv = s->server_.get()] { srv->listen_after_bind(); });
    for (int i = 0; i < 1000 && !s->server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return s;
}

FakeLobbyService::~FakeLobbyService() {
    stop();
}

std::string FakeLobbyService::base_url() const {
    const bool v6 = host_.find(':') != std::string::npos;
    return std::string(tls_ ? "https://" : "http://") + (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

void FakeLobbyService::install_routes() {
    using R = LobbyRoute;
    auto on = [this](R route) {
        return [this, route](const httplib::Request& q, httplib::Response& r) { handle(route, q, r); };
    };
    httplib::Server& s = *server_;
    s.Post("/oidc/v1/authorize", on(R::Authorize));
    s.Post("/oidc/v1/register", on(R::Register));
    s.Get("/game-client/v1/lobbies", on(R::ListLobbies));
    s.Post("/game-client/v1/lobbies", on(R::CreateLobby));
    s.Get(R"(/game-client/v1/lobbies/([^/]+))", on(R::PollLobby));
    s.Post(R"(/game-client/v1/lobbies/([^/]+)/players)", on(R::JoinLobby));
    s.Delete(R"(/game-client/v1/lobbies/([^/]+)/players/([^/]+))", on(R::LeaveLobby));
    s.Post(R"(/game-client/v1/lobbies/([^/]+)/start)", on(R::StartLobby));
    s.Put(R"(/game-client/v1/lobbies/([^/]+)/settings)", on(R::UpdateSettings));
    auto unknown = [this](const httplib::Request& q, httplib::Response& r) {
        record(std::nullopt, q);
        r.status = 404;
    };
    s.Get(".*", unknown);
    s.Post(".*", unknown);
    s.Put(".*", unknown);
    s.Delete(".*", unknown);
}

void FakeLobbyService::record(std::optional<LobbyRoute> route, const httplib::Request& q) {
    RecordedRequest rec;
    rec.route = route;
    rec.method = q.method;
    rec.path = q.path;
    for (const auto& [k, v] : q.headers) {
        if (!is_bookkeeping_header(k)) rec.headers.emplace_back(k, v);
    }
    rec.body = q.body;
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(rec));
    changed_.notify_all();
}

void FakeLobbyService::handle(LobbyRoute route, const httplib::Request& q, httplib::Response& r) {
    record(route, q);
    ScriptedAnswer a;
    {
        std::unique_lock lock(mutex_);
        auto& queue = once_[static_cast<std::size_t>(route)];
        if (!queue.empty()) {
            a = std::move(queue.front());
            queue.erase(queue.begin());
        } else {
            a = standing_[static_cast<std::size_t>(route)];
            if (local_) answer_local_play(route, q, a);
        }
        if (a.kind == ScriptedAnswer::Kind::NoAnswer) {
            changed_.wait(lock, [this] { return stopping_; });
        } else if (a.kind == ScriptedAnswer::Kind::Held) {
            changed_.wait(lock, [this] { return stopping_ || releases_ > 0; });
            if (releases_ > 0) --releases_;
        } else if (a.delay.count() > 0) {
            changed_.wait_for(lock, a.delay, [this] { return stopping_; });
        }
    }
    r.status = a.status;
    for (const auto& [k, v] : a.headers) r.set_header(k, v);
    if (a.kind == ScriptedAnswer::Kind::CloseConnection) {
        r.set_header("Connection", "close");
        // The provider refuses to write: httplib drops the connection after the headers.
        r.set_content_provider(64, a.content_type, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (a.chunked) {
        r.set_chunked_content_provider(a.content_type, [body = a.body](std::size_t offset, httplib::DataSink& sink) {
            const std::size_t n = std::min<std::size_t>(1024, body.size() - offset);
            if (n > 0) sink.write(body.data() + offset, n);
            if (offset + n >= body.size()) sink.done();
            return true;
        });
        return;
    }
    if (!a.body.empty()) r.set_content(a.body, a.content_type);
}

void FakeLobbyService::answer_local_play(LobbyRoute route, const httplib::Request& q, ScriptedAnswer& a) {
    LocalPlay& play = *local_;
    const auto body = nlohmann::json::parse(q.body, nullptr, false);
    const auto field = [&](const char* key) {
        return body.is_object() && body.contains(key) && body[key].is_string() ? body[key].get<std::string>()
                                                                               : std::string();
    };
    const auto account_named = [&](const std::string& name) -> Account* {
        for (Account& account : play.accounts) {
            if (account.username == name) return &account;
        }
        return nullptr;
    };
    const auto signed_in = [&]() -> const Account* {
        const std::string authorization = q.get_header_value("Authorization");
        for (const Account& account : play.accounts) {
            if (authorization == "Bearer " + account.token) return &account;
        }
        return nullptr;
    };
    // The created lobby the path names; end() for any other.
    const auto created = [&] {
        return std::find_if(play.lobbies.begin(), play.lobbies.end(),
                            [&](const CreatedLobby& l) { return q.matches.size() > 1 && q.matches[1] == l.lobby_id; });
    };
    // A created lobby as the list shows it, or as its poll does.
    const auto lobby_json = [&](const CreatedLobby& l, bool listed) {
        nlohmann::ordered_json j;
        j["lobby_id"] = l.lobby_id;
        j["name"] = l.name;
        j["owner_id"] = l.owner->user_id;
        j["players"] = nlohmann::ordered_json::array(
            {nlohmann::ordered_json{{"user_id", l.owner->user_id}, {"username", l.owner->username}}});
        j["game_server"] = l.started && !listed ? nlohmann::ordered_json::parse(play.game_server) : nullptr;
        if (listed) {
            j["has_password"] = false;
            j["is_active"] = l.started;
        }
        j["waiting_for_game_server"] = false;
        j["settings"] = {
            {"mode", "playground"}, {"teams", 2}, {"min_players_per_team", 1}, {"starbase_build_minutes", 30}};
        return j;
    };
    switch (route) {
        case LobbyRoute::Authorize: {
            const Account* account = account_named(field("username"));
            if (account == nullptr) {
                a = ScriptedAnswer::respond(404);
            } else if (field("password") != account->password) {
                a = ScriptedAnswer::respond(401);
            } else if (account != &play.accounts.front()) {  // the seeded account signs in as scripted
                a = ScriptedAnswer::respond(
                    200, nlohmann::ordered_json{{"token", account->token}, {"user_id", account->user_id}}.dump());
            }
            return;
        }
        case LobbyRoute::Register: {
            const std::string name = field("username");
            const std::string password = field("password");
            if (name.empty() || password.empty()) {
                a = ScriptedAnswer::respond(400);
            } else if (account_named(name) != nullptr) {
                a = ScriptedAnswer::respond(409);
            } else {
                const std::size_t n = play.accounts.size();
                char id[40];
                std::snprintf(id, sizeof id, "5a1f2c3d-4e5f-4a6b-8c7d-%012zx", n);
                play.accounts.push_back({name, password, id, "fake-token-" + std::to_string(n)});
                a = ScriptedAnswer::respond(201);
            }
            return;
        }
        case LobbyRoute::CreateLobby: {
            const Account* owner = signed_in();
            if (owner == nullptr) {
                a = ScriptedAnswer::respond(401);
            } else if (field("name").empty()) {
                a = ScriptedAnswer::respond(400);
            } else {
                char id[40];
                std::snprintf(id, sizeof id, "0b5e3c57-3f5a-4a8e-9c43-%012zx", ++play.lobbies_created);
                play.lobbies.push_back({id, field("name"), owner});
                a = ScriptedAnswer::respond(201, lobby_json(play.lobbies.back(), true).dump());
            }
            return;
        }
        case LobbyRoute::ListLobbies: {
            if (a.kind != ScriptedAnswer::Kind::Respond || a.status != 200 || play.lobbies.empty()) return;
            auto list = nlohmann::ordered_json::parse(a.body, nullptr, false);
            if (!list.is_array()) return;
            for (const CreatedLobby& l : play.lobbies) list.push_back(lobby_json(l, true));
            a.body = list.dump();
            return;
        }
        case LobbyRoute::PollLobby:
            if (const auto it = created(); it != play.lobbies.end()) {
                a = ScriptedAnswer::respond(200, lobby_json(*it, false).dump());
            } else if (q.matches.size() > 1 && q.matches[1] != kLobbyId) {
                a = ScriptedAnswer::respond(404);  // never created, or closed
            }
            return;
        case LobbyRoute::LeaveLobby:
            // The owner leaving closes the lobby.
            if (const auto it = created(); it != play.lobbies.end() && q.matches.size() > 2 &&
                                           q.matches[2] == it->owner->user_id && a.status / 100 == 2) {
                play.lobbies.erase(it);
            }
            return;
        case LobbyRoute::StartLobby:
            if (a.status / 100 != 2) return;
            if (const auto it = created(); it != play.lobbies.end()) {
                it->started = true;
            } else if (poll_after_start_) {
                standing_[static_cast<std::size_t>(LobbyRoute::PollLobby)] = *poll_after_start_;
                if (list_after_start_)
                    standing_[static_cast<std::size_t>(LobbyRoute::ListLobbies)] = *list_after_start_;
            }
            return;
        default:
            return;
    }
}

void FakeLobbyService::script(LobbyRoute route, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    standing_[static_cast<std::size_t>(route)] = std::move(answer);
}

void FakeLobbyService::script_once(LobbyRoute route, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    once_[static_cast<std::size_t>(route)].push_back(std::move(answer));
}

void FakeLobbyService::script_happy_path(const std::string& game_host, std::uint16_t game_port,
                                         const std::string& game_token) {
    const std::string lobby_id = kLobbyId;
    const std::string owner = kOwnerId;
    const std::string players = R"([{"user_id":")" + owner + R"(","username":"player"}])";
    const std::string server = R"({"host":")" + game_host + R"(","port":)" + std::to_string(game_port) +
                               R"(,"game_token":")" + game_token + R"("})";
    const std::string settings =
        R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})";
    const std::string lobby = R"({"lobby_id":")" + lobby_id + R"(","name":"Fake lobby","owner_id":")" + owner +
                              R"(","players":)" + players +
                              R"(,"game_server":null,"has_password":false,"is_active":true,)" +
                              R"("waiting_for_game_server":false,"settings":)" + settings + "}";
    const std::string payload = R"({"lobby_id":")" + lobby_id + R"(","name":"Fake lobby","owner_id":")" + owner +
                                R"(","players":)" + players + R"(,"game_server":)" + server +
                                R"(,"waiting_for_game_server":false,"settings":)" + settings + "}";
    script(LobbyRoute::Authorize,
           ScriptedAnswer::respond(200, R"({"token":"fake-token","user_id":")" + owner + R"("})"));
    script(LobbyRoute::Register, ScriptedAnswer::respond(201));
    script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[" + lobby + "]"));
    script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, lobby));
    script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, payload));
    script(LobbyRoute::JoinLobby, ScriptedAnswer::respond(200));
    script(LobbyRoute::LeaveLobby, ScriptedAnswer::respond(204));
    script(LobbyRoute::StartLobby, ScriptedAnswer::respond(202));
    script(LobbyRoute::UpdateSettings, ScriptedAnswer::respond(204));
}

void FakeLobbyService::script_local_play(const SeededAccount& account, const std::string& game_host,
                                         std::uint16_t game_port, const std::string& game_token) {
    script_happy_path(game_host, game_port, game_token);
    const std::string lobby_id = kLobbyId;
    const std::string owner = kOwnerId;
    const std::string players = R"([{"user_id":")" + owner + R"(","username":")" + account.username + R"("}])";
    const std::string server = R"({"host":")" + game_host + R"(","port":)" + std::to_string(game_port) +
                               R"(,"game_token":")" + game_token + R"("})";
    const std::string settings =
        R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})";
    const auto lobby = [&](bool active) {
        return R"({"lobby_id":")" + lobby_id + R"(","name":"Local lobby","owner_id":")" + owner + R"(","players":)" +
               players + R"(,"game_server":null,"has_password":false,"is_active":)" + (active ? "true" : "false") +
               R"(,"waiting_for_game_server":false,"settings":)" + settings + "}";
    };
    const auto payload = [&](const std::string& game_server) {
        return R"({"lobby_id":")" + lobby_id + R"(","name":"Local lobby","owner_id":")" + owner + R"(","players":)" +
               players + R"(,"game_server":)" + game_server + R"(,"waiting_for_game_server":false,"settings":)" +
               settings + "}";
    };
    script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[" + lobby(false) + "]"));
    script(LobbyRoute::CreateLobby, ScriptedAnswer::respond(201, lobby(false)));
    script(LobbyRoute::PollLobby, ScriptedAnswer::respond(200, payload("null")));
    std::lock_guard lock(mutex_);
    local_ = LocalPlay{server, {Account{account.username, account.password, owner, "fake-token"}}, {}};
    poll_before_start_ = standing_[static_cast<std::size_t>(LobbyRoute::PollLobby)];
    list_before_start_ = standing_[static_cast<std::size_t>(LobbyRoute::ListLobbies)];
    poll_after_start_ = ScriptedAnswer::respond(200, payload(server));
    list_after_start_ = ScriptedAnswer::respond(200, "[" + lobby(true) + "]");
}

void FakeLobbyService::end_local_game() {
    std::lock_guard lock(mutex_);
    if (local_) {
        for (CreatedLobby& l : local_->lobbies) l.started = false;
    }
    if (poll_before_start_) standing_[static_cast<std::size_t>(LobbyRoute::PollLobby)] = *poll_before_start_;
    if (list_before_start_) standing_[static_cast<std::size_t>(LobbyRoute::ListLobbies)] = *list_before_start_;
}

std::vector<RecordedRequest> FakeLobbyService::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool FakeLobbyService::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void FakeLobbyService::release_held() {
    std::lock_guard lock(mutex_);
    ++releases_;
    changed_.notify_all();
}

void FakeLobbyService::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
        changed_.notify_all();
    }
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
}

}  // namespace fakes
