#pragma once
// A whole headless client talking to the fake lobby service on loopback, driven through the
// engine's input: keys with their texts, pointer moves and clicks. Programs using it link kelva_fakes.

#include <gtest/gtest.h>

#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/ui/text.hpp>
#include <fake_lobby_service.hpp>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "resources.hpp"
#include "support/headless_client.hpp"
#include "ui/mod.hpp"
#include "ui/text_edit.hpp"

namespace screens_test {

using client::game_state::GameState;
using fakes::LobbyRoute;
using fakes::ScriptedAnswer;

inline const std::filesystem::path kAssetRoot = KELVA_ASSET_ROOT;

inline const std::string kOwnId = "0b5e7a52-6f0c-4d6e-9f59-1c2d3e4f5a6b";
inline const std::string kOtherId = "7d1f0c9e-2b3a-4c5d-8e6f-a1b2c3d4e5f6";
inline const std::string kLobbyId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
inline const std::string kLockedId = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";

// A lobby in the service's JSON.
struct LobbyJson {
    std::string id = kLobbyId;
    std::string name = "Alpha";
    std::string owner = kOtherId;
    std::vector<std::pair<std::string, std::string>> players;  // {user id, name}
    bool has_password = false;
    bool is_active = false;
    std::string settings = R"({"mode":"playground","teams":2,"min_players_per_team":1,"starbase_build_minutes":30})";
    bool waiting = false;
    std::string game_server = "null";

    std::string players_json() const {
        std::string out = "[";
        for (const auto& [id, name] : players) {
            if (out.size() > 1) out += ",";
            out += R"({"user_id":")" + id + R"(","username":")" + name + R"("})";
        }
        return out + "]";
    }
    std::string lobby() const {
        return R"({"lobby_id":")" + id + R"(","name":")" + name + R"(","owner_id":")" + owner + R"(","players":)" +
               players_json() + R"(,"game_server":)" + game_server + R"(,"has_password":)" +
               (has_password ? "true" : "false") + R"(,"is_active":)" + (is_active ? "true" : "false") +
               R"(,"waiting_for_game_server":)" + (waiting ? "true" : "false") + R"(,"settings":)" + settings + "}";
    }
    // The poll answer of the same lobby.
    std::string payload() const {
        return R"({"lobby_id":")" + id + R"(","name":")" + name + R"(","owner_id":")" + owner + R"(","players":)" +
               players_json() + R"(,"game_server":)" + game_server + R"(,"waiting_for_game_server":)" +
               (waiting ? "true" : "false") + R"(,"settings":)" + settings + "}";
    }
};

class ScreenClient : public client_test::HeadlessClient {
public:
    std::unique_ptr<fakes::FakeLobbyService> service;

    // Starts the fake service (sign-in answers with kOwnId) and the client, up to the pre-login screen;
    // with `window` in a real SDL window (the offscreen driver in tests).
    void boot(bool window = false) {
        service = fakes::FakeLobbyService::start();
        ASSERT_TRUE(service);
        service->script(LobbyRoute::Authorize,
                        ScriptedAnswer::respond(200, R"({"token":"fake-token","user_id":")" + kOwnId + R"("})"));
        service->script(LobbyRoute::ListLobbies, ScriptedAnswer::respond(200, "[]"));
        const auto config = home.path() / "kelva.yml";
        std::ofstream(config) << "lobby:\n  base_url: \"" << service->base_url() << "\"\n";
        ::setenv("KELVA_ASSETS_PATH", kAssetRoot.c_str(), 1);
        if (window) {
            client::Backends backends;
            backends.window = engine::sdl_window_backend();
            backends.audio = engine::AudioPlugin::Device::Null;
            auto built = client::build_app(config, backends);
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<engine::App>>(built));
            app = std::move(std::get<std::unique_ptr<engine::App>>(built));
        } else {
            ASSERT_TRUE(start(config));
        }
        ASSERT_TRUE(run_until_state(GameState::PreAuthentication));
        frames(2);
    }

    // Steps frames (with real time for the HTTP worker) until `done` holds, within the patience of
    // the shared waits.
    bool wait_until(const std::function<bool()>& done,
                    std::chrono::milliseconds budget =
                        std::chrono::duration_cast<std::chrono::milliseconds>(test_support::kPatience)) {
        return run_until(done, budget);
    }
    bool wait_for_state(GameState target) {
        return wait_until([&] { return state() == target; });
    }

    // The entities whose Text reads `text`.
    std::vector<engine::Entity> texts(const std::string& text) {
        std::vector<engine::Entity> out;
        for (auto [e, t] : app->world().query<engine::Entity, const engine::ui::Text>()) {
            if (t.text == text) out.push_back(e);
        }
        return out;
    }
    // The widget labelled `text` (the parent of the one label with that text).
    engine::Entity widget(const std::string& text) {
        const auto found = texts(text);
        EXPECT_EQ(found.size(), 1u) << "labels \"" << text << "\"";
        if (found.size() != 1) return engine::Entity::null();
        const auto parent = app->world().parent_of(found.front());
        return parent.value_or(engine::Entity::null());
    }
    // The texts of the labels under `parent`, in child order.
    std::vector<std::string> child_texts(engine::Entity parent) {
        std::vector<std::string> out;
        for (auto child : app->world().children_of(parent)) {
            if (const auto* t = app->world().get<engine::ui::Text>(child)) out.push_back(t->text);
            for (auto grandchild : app->world().children_of(child)) {
                if (const auto* t = app->world().get<engine::ui::Text>(grandchild)) out.push_back(t->text);
            }
        }
        return out;
    }
    template <class Marker>
    engine::Entity single() {
        auto all = app->world().query<engine::Entity>(engine::With<Marker>{}).entities();
        EXPECT_EQ(all.size(), 1u);
        return all.size() == 1 ? all.front() : engine::Entity::null();
    }
    template <class Marker>
    std::string text_of() {
        const auto e = single<Marker>();
        const auto* t = app->world().get<engine::ui::Text>(e);
        return t ? t->text : std::string("<none>");
    }

    // Types each character of `text` as a key press carrying it.
    void type(const std::string& text) {
        std::string rest = text;
        std::vector<std::string> chars;
        while (!rest.empty()) {
            std::size_t n = 1;
            while (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0u) == 0x80u) ++n;
            chars.push_back(rest.substr(0, n));
            rest.erase(0, n);
        }
        for (const auto& c : chars) key(key_for(c), c);
    }
    static engine::KeyCode key_for(const std::string& c) {
        if (c.size() != 1) return engine::KeyCode::KeyU;
        const char ch = c[0];
        if (ch >= 'a' && ch <= 'z') return static_cast<engine::KeyCode>(4 + (ch - 'a'));
        if (ch >= 'A' && ch <= 'Z') return static_cast<engine::KeyCode>(4 + (ch - 'A'));
        if (ch >= '1' && ch <= '9') return static_cast<engine::KeyCode>(30 + (ch - '1'));
        if (ch == '0') return engine::KeyCode::Digit0;
        if (ch == ' ') return engine::KeyCode::Space;
        if (ch == '-') return engine::KeyCode::Minus;
        if (ch == '.') return engine::KeyCode::Period;
        return engine::KeyCode::Slash;
    }

    // The entity with keyboard focus, if any.
    std::optional<engine::Entity> focused() {
        const auto* focus = app->world().get_resource<client::resources::FocusElement>();
        if (focus == nullptr) return std::nullopt;
        return focus->entity;
    }

    // True while a notification dialog shows `text`.
    bool notified(const std::string& text) {
        for (auto e : texts(text)) {
            for (auto at = app->world().parent_of(e); at; at = app->world().parent_of(*at)) {
                const auto* name = app->world().get<engine::Name>(*at);
                if (name != nullptr && name->value == "Dialog") return true;
            }
        }
        return false;
    }

    // Requests to `route` recorded so far.
    std::vector<fakes::RecordedRequest> requests_to(LobbyRoute route) {
        std::vector<fakes::RecordedRequest> out;
        for (auto& r : service->requests()) {
            if (r.route == route) out.push_back(r);
        }
        return out;
    }
    bool wait_for_request(LobbyRoute route, std::size_t count = 1) {
        return wait_until([&] { return requests_to(route).size() >= count; });
    }

    // Signs in through the form by keyboard and waits for the lobby list.
    void sign_in() {
        key(engine::KeyCode::Tab);
        key(engine::KeyCode::Enter);
        ASSERT_TRUE(wait_for_state(GameState::SignInCredentials));
        frames(1);
        key(engine::KeyCode::Tab);
        type("pilot");
        key(engine::KeyCode::Tab);
        type("pw");
        key(engine::KeyCode::Enter);
        ASSERT_TRUE(wait_for_state(GameState::ShowLobbies));
        frames(2);
    }
};

}  // namespace screens_test
