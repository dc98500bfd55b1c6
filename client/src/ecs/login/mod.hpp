#pragma once
// Sign-in and registration at the account service: one request per attempt, answered within 60 s.

#include <engine/core/app.hpp>
#include <engine/core/system.hpp>
#include <engine/core/timer.hpp>
#include <engine/net/http.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "ecs/login/token.hpp"

namespace client::ecs::login {

// How long a sign-in or registration may wait for its answer.
inline constexpr float AUTHORIZATION_TIMEOUT_SECS = 60.0f;

// Exists only while a sign-in or registration is outstanding; `request_id` is that request's id, the
// only one whose answer is taken.
struct AuthorizationRequestTimer {
    engine::Timer timer;
    engine::net::HttpRequestId request_id = 0;
};

// Creates `LoginCredentials` and binds the account systems to their states.
void LoginPlugin(engine::App& app);

// Update phase in SignIn / Register: sends the request and moves to the waiting state.
void request_login(engine::SystemContext& cx);
void request_register(engine::SystemContext& cx);
// Update phase in AwaitSignIn / AwaitRegister: the 60 s time-out.
void await_login(engine::SystemContext& cx);
void await_register(engine::SystemContext& cx);
// Update phase in AwaitSignIn / AwaitRegister: the answer to the outstanding request.
void handle_login_response(engine::SystemContext& cx);
void handle_register_response(engine::SystemContext& cx);
// Update phase in both waiting states: a transport error of the outstanding request.
void handle_response_error(engine::SystemContext& cx);

}  // namespace client::ecs::login
