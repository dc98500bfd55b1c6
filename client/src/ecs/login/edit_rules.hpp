#pragma once
// The edit rules of the sign-in and registration forms, for the marker types of either form.

#include <engine/core/observer.hpp>
#include <engine/core/query.hpp>
#include <engine/ui/text.hpp>
#include <string>

#include "resources.hpp"
#include "ui/mod.hpp"
#include "ui/text_edit.hpp"

namespace client::ecs::login::edit_rules {

// Most characters of a user name or a password.
inline constexpr std::size_t MAX_CREDENTIAL_CHARS = 20;

// The user-name field of the form whose text carries `UserName`: Backspace shortens the name of
// LoginCredentials and the text (each when not empty); an accepted character is appended to the
// text, which the name then copies.
template <class UserName>
void edit_username(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    auto field = cx.query<engine::Mut<engine::ui::Text>>(engine::With<UserName>{}).single();
    if (!field) return;
    auto& [text] = *field;
    auto credentials = cx.world().resource_mut<resources::LoginCredentials>();
    const auto edit = ui::text_edit::classify(event.event(), ui::text_edit::char_count(text.read().text),
                                              MAX_CREDENTIAL_CHARS, ui::text_edit::is_username_char);
    if (edit.kind == ui::text_edit::Edit::Kind::Backspace) {
        ui::text_edit::pop_char(credentials->username);
        std::string shown = text.read().text;
        if (ui::text_edit::pop_char(shown)) text->text = std::move(shown);
    } else if (edit.kind == ui::text_edit::Edit::Kind::Append) {
        std::string typed = text.read().text;
        ui::text_edit::push_char(typed, edit.c);
        credentials->username = typed;
        text->text = std::move(typed);
    }
}

// A password field whose text carries `Field` and the form's `Secret`: Backspace shortens the
// secret and the stars; a printable character is appended to the secret and shown as one "*".
template <class Field, class Secret>
void edit_password(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    auto field = cx.query<engine::Mut<engine::ui::Text>, engine::Mut<Secret>>(engine::With<Field>{}).single();
    if (!field) return;
    auto& [text, secret] = *field;
    const auto edit = ui::text_edit::classify(event.event(), ui::text_edit::char_count(secret.read().value),
                                              MAX_CREDENTIAL_CHARS, nullptr);
    if (edit.kind == ui::text_edit::Edit::Kind::Backspace) {
        std::string value = secret.read().value;
        if (ui::text_edit::pop_char(value)) secret->value = std::move(value);
        std::string shown = text.read().text;
        if (ui::text_edit::pop_char(shown)) text->text = std::move(shown);
    } else if (edit.kind == ui::text_edit::Edit::Kind::Append) {
        ui::text_edit::push_char(secret->value, edit.c);
        text->text += "*";
    }
}

}  // namespace client::ecs::login::edit_rules
