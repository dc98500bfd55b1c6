#include "ecs/login/mod.hpp"

#include <engine/core/log.hpp>
#include <engine/core/state.hpp>
#include <engine/core/time.hpp>

#include "assets/audio.hpp"
#include "ecs/login/connect_ui.hpp"
#include "ecs/login/preauth_ui.hpp"
#include "ecs/login/register_ui.hpp"
#include "ecs/login/signin_ui.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "sound.hpp"

namespace client::ecs::login {

using engine::net::HttpRequest;
using engine::net::HttpResponse;
using engine::net::HttpTransportError;
using game_state::GameState;
using resources::LoginCredentials;
using resources::NotificationMessage;

void LoginPlugin(engine::App& app) {
    if (!app.world().has_resource<LoginCredentials>()) app.insert_resource(LoginCredentials{});
    const auto in = game_state::run_in_game_state;
    using engine::Phase;
    app.add_system<request_login>(Phase::Update).run_if(in(GameState::SignIn));
    app.add_system<request_register>(Phase::Update).run_if(in(GameState::Register));
    app.add_system<await_login>(Phase::Update).run_if(in(GameState::AwaitSignIn));
    app.add_system<handle_login_response>(Phase::Update).run_if(in(GameState::AwaitSignIn));
    app.add_system<handle_response_error>(Phase::Update).run_if(in(GameState::AwaitSignIn));
    app.add_system<await_register>(Phase::Update).run_if(in(GameState::AwaitRegister));
    app.add_system<handle_register_response>(Phase::Update).run_if(in(GameState::AwaitRegister));
    app.add_system<handle_response_error>(Phase::Update).run_if(in(GameState::AwaitRegister));
    app.on_enter<preauth_ui::spawn_ui>(GameState::PreAuthentication);
    app.on_exit<preauth_ui::despawn_ui>(GameState::PreAuthentication);
    app.on_enter<signin_ui::spawn_ui>(GameState::SignInCredentials);
    app.on_exit<signin_ui::despawn_ui>(GameState::SignInCredentials);
    app.on_enter<register_ui::spawn_ui>(GameState::RegisterCredentials);
    app.on_exit<register_ui::despawn_ui>(GameState::RegisterCredentials);
    for (GameState sending : {GameState::Register, GameState::SignIn}) {
        app.on_enter<connect_ui::spawn_ui>(sending);
        app.on_exit<connect_ui::despawn_ui>(sending);
    }
}

// ---- sending

namespace {

void notify(engine::SystemContext& cx, std::string text, bool is_error) {
    cx.write(NotificationMessage{std::move(text), is_error});
}

void forget_password(engine::SystemContext& cx) {
    if (auto credentials = cx.get_resource_mut<LoginCredentials>(); credentials && !credentials.read().password.empty())
        credentials->password.clear();
}

struct AccountRequest {
    const char* trying;  // "Trying to login at {}"
    const char* path;
    GameState waiting;
    const char* unsent;  // notification when the request cannot be built
};

void send_account_request(engine::SystemContext& cx, const AccountRequest& what) {
    const std::string& base = cx.resource<resources::ApplicationConfiguration>().lobby_base_url;
    engine::log::info(fmt::runtime(what.trying), base);
    const auto& credentials = cx.resource<LoginCredentials>();
    auto built = engine::net::HttpRequestBuilder(engine::net::HttpMethod::Post, base + what.path)
                     .header("Content-Type", "application/json")
                     .body(credentials_body(credentials.username, credentials.password))
                     .build();
    if (auto* error = std::get_if<engine::net::HttpBuildError>(&built)) {
        engine::log::warn("Failed o create http request: {}", error->text);
        // Retrying cannot help (the address or the input is at fault): back to the start, not a blank screen.
        notify(cx, what.unsent, true);
        forget_password(cx);
        engine::set_next_state(cx.world(), GameState::PreAuthentication);
        return;
    }
    HttpRequest request = std::get<HttpRequest>(std::move(built));
    cx.commands().insert_resource(AuthorizationRequestTimer{
        engine::Timer::from_seconds(AUTHORIZATION_TIMEOUT_SECS, engine::TimerMode::Once), request.id});
    engine::set_next_state(cx.world(), what.waiting);
    cx.write(std::move(request));
}

}  // namespace

void request_login(engine::SystemContext& cx) {
    send_account_request(
        cx, {"Trying to login at {}", "/oidc/v1/authorize", GameState::AwaitSignIn, "Login failure, invalid request"});
}

void request_register(engine::SystemContext& cx) {
    send_account_request(cx, {"Trying to register at {}", "/oidc/v1/register", GameState::AwaitRegister,
                              "Register failure, invalid request"});
}

// ---- waiting

namespace {

void await_account(engine::SystemContext& cx, const char* timeout_text) {
    auto timer = cx.get_resource_mut<AuthorizationRequestTimer>();
    if (!timer) return;
    timer->timer.tick(cx.resource<engine::Time<>>().delta());
    if (!timer.read().timer.finished()) return;
    engine::log::warn("{}", timeout_text);
    notify(cx, timeout_text, true);
    forget_password(cx);
    engine::set_next_state(cx.world(), GameState::PreAuthentication);
    cx.commands().remove_resource<AuthorizationRequestTimer>();
}

// The id of the outstanding account request; 0 when none is.
engine::net::HttpRequestId outstanding(engine::SystemContext& cx) {
    const auto* timer = cx.get_resource<AuthorizationRequestTimer>();
    return timer ? timer->request_id : 0;
}

// The first unread answer of the outstanding request; every other unread answer is dropped.
template <class M>
std::optional<M> take_answer(engine::SystemContext& cx) {
    const engine::net::HttpRequestId id = outstanding(cx);
    std::optional<M> found;
    for (const M& m : cx.read<M>()) {
        if (!found && id != 0 && m.id == id) {
            found = m;
        } else {
            engine::log::debug("Dropping account answer from {} that no request waits for", m.url);
        }
    }
    return found;
}

// What every answer with a status ends with.
void finish(engine::SystemContext& cx, GameState next) {
    engine::set_next_state(cx.world(), next);
    cx.commands().remove_resource<AuthorizationRequestTimer>();
    forget_password(cx);
}

}  // namespace

void await_login(engine::SystemContext& cx) {
    await_account(cx, "Login timeout");
}

void await_register(engine::SystemContext& cx) {
    await_account(cx, "Register timeout");
}

void handle_login_response(engine::SystemContext& cx) {
    auto response = take_answer<HttpResponse>(cx);
    if (!response) return;
    GameState next = GameState::PreAuthentication;
    if (response->status == 404) {
        engine::log::warn("Invalid user");
        notify(cx, "Login failure, please register first", true);
    } else if (response->status == 401) {
        engine::log::warn("Invalid credentials");
        notify(cx, "Login failure, invalid credentials", true);
    } else if (response->status == 200) {
        auto token = read_json_token(response->text());
        if (auto* error = std::get_if<std::string>(&token)) {
            engine::log::warn("Failed to parse token response: {}", *error);
            notify(cx, "Login failure, invalid response", true);
        } else {
            if (const auto* sounds = cx.get_resource<assets::audio::AudioAssets>())
                play_sound(cx.commands(), sounds->drone_alert, 1.0f);
            auto& parsed = std::get<JsonToken>(token);
            cx.commands().insert_resource(resources::LobbyToken{std::move(parsed.token)});
            cx.commands().insert_resource(resources::OwnUserId{parsed.user_id});
            next = GameState::ShowLobbies;
        }
    } else {
        engine::log::warn("Failed to receive successful token response: {} {}", response->status, response->reason);
        notify(cx, "Login failure, invalid response", true);
    }
    finish(cx, next);
}

void handle_register_response(engine::SystemContext& cx) {
    auto response = take_answer<HttpResponse>(cx);
    if (!response) return;
    if (response->status == 201) {
        engine::log::info("Registration successful");
        notify(cx, "Register successful", false);
    } else {
        engine::log::warn("Failed to receive successful registration response: {} {}", response->status,
                          response->reason);
        notify(cx, "Register failure, invalid response", true);
    }
    finish(cx, GameState::PreAuthentication);
}

void handle_response_error(engine::SystemContext& cx) {
    auto error = take_answer<HttpTransportError>(cx);
    if (!error) return;
    engine::log::warn("HTTP response error: {}", error->text);
    notify(cx, "Invalid response", true);
    finish(cx, GameState::PreAuthentication);
}

}  // namespace client::ecs::login
