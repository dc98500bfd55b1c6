#include "ecs/lobby/in_lobby_ui.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "assets/font.hpp"
#include "assets/theme.hpp"
#include "ecs/lobby/requests.hpp"
#include "game_state.hpp"
#include "ui/back.hpp"
#include "ui/form.hpp"
#include "ui/screen.hpp"
#include "ui/slider.hpp"

namespace client::ecs::lobby::in_lobby_ui {

using game_state::GameState;
using namespace engine::ui;
using resources::LobbyContext;
using resources::LobbyMode;
using resources::LobbySettings;

namespace {

const auto kLayer = engine::RenderLayers::layer(ui::UI_LAYER);

Uuid own_user_id(const engine::World& world) {
    const auto* own = world.get_resource<resources::OwnUserId>();
    return own ? own->id : Uuid{};
}

// What the screen offers, from the context and the own user id.
struct Roles {
    bool owner = false;
    bool editable = false;
};

Roles roles_of(const LobbyContext& context, const Uuid& own) {
    Roles roles;
    roles.owner = own == context.owner_id;
    roles.editable = roles.owner && !context.game_server && !context.waiting_for_game_server;
    return roles;
}

// A node with `direction` and a debug name.
engine::EntityCommands spawn_box(engine::Commands commands, engine::Entity parent, Node node, std::string name) {
    auto e = commands.spawn(node, engine::Name{std::move(name)}, kLayer);
    e.set_parent(parent);
    return e;
}

Node column() {
    Node node;
    node.flex_direction = FlexDirection::Column;
    return node;
}

Node group() {
    Node node = column();
    node.padding = UiRect::all(px(10));
    return node;
}

Node choice_row() {
    Node node;
    node.flex_direction = FlexDirection::Row;
    node.align_items = AlignItems::Center;
    node.column_gap = px(10);
    return node;
}

// One of the two side-by-side columns of the content.
Node side_column() {
    Node node = column();
    node.padding = UiRect::all(px(10));
    node.flex_grow = 1.0f;
    node.flex_basis = px(0);
    return node;
}

struct Builder {
    engine::Commands commands;
    const assets::theme::Theme& theme;
    const ui::LabelStyle& style;
    const LobbyContext& context;
    Roles roles;

    engine::EntityCommands label(engine::Entity parent, std::string text) const {
        return ui::form::spawn_label(commands, parent, std::move(text), style);
    }

    void choice(engine::Entity row, std::uint8_t setting, std::uint8_t value) const {
        const bool selected =
            setting == 0 ? static_cast<std::uint8_t>(context.settings.mode) == value : context.settings.teams == value;
        auto button = ui::spawn_child(commands, row, ui::text_button(theme));
        Node node;
        node.width = vw(9);
        node.min_height = vh(5);
        node.margin = UiRect::all(px(3));
        node.border = UiRect::horizontal(px(1));
        node.justify_content = JustifyContent::Center;
        node.align_items = AlignItems::Center;
        const engine::Color resting = selected ? theme.button_pressed_color.to_color() : engine::Color::none();
        button.insert(node, BackgroundColor{resting}, ui::HoverEffect{resting}, SettingChoice{setting, value});
        if (roles.editable) {
            ui::with_hover_color_and_focus_click(button);
            button.observe<PointerClick>(choice_clicked);
        }
        ui::LabelStyle look = style;
        look.layout.justify = engine::JustifyText::Center;
        if (!roles.editable && !selected) look.color = theme.neutral_color.to_color();
        const std::string text =
            setting == 0 ? ((value & 1u) != 0 ? "Tournament" : "Playground") : std::to_string(value);
        ui::form::spawn_label(commands, button.id(), text, look);
    }
};

}  // namespace

std::uint16_t slider_minutes(float value) {
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return static_cast<std::uint16_t>(std::lround(v * 60.0f));
}

std::string minutes_text(unsigned minutes) {
    return fmt::format("{} min", minutes);
}

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    auto commands = cx.commands();
    auto root = ui::spawn_bundle(commands, ui::ui_layout(FlexDirection::Column), InLobbyUi{});
    auto leave = ui::back::spawn_back_button(commands, root.id(), fonts, theme, "Leave");
    leave.insert(LeaveButton{}).observe<PointerClick>(leave_clicked).observe<ui::KeyEvent>(leave_applied);
    commands.spawn(column(), LobbyContent{}, engine::Name{"Lobby content"}, kLayer).set_parent(root.id());
    world.insert_resource(ContentOutdated{});
    // refresh_content runs next in the same state entry and looks the content node up.
    world.flush_commands();
}

void refresh_content(engine::SystemContext& cx) {
    auto& world = cx.world();
    if (!cx.resource_changed<LobbyContext>() && !world.has_resource<ContentOutdated>()) return;
    // Despawning a slider being dragged would lose its release: rebuild once it ends.
    for (auto [e, drag] : cx.query<engine::Entity, const SliderDragState>(engine::With<StarbaseMinutesSlider>{})) {
        if (drag.dragging) {
            if (!world.has_resource<ContentOutdated>()) world.insert_resource(ContentOutdated{});
            return;
        }
    }
    const auto contents = cx.query<engine::Entity>(engine::With<LobbyContent>{}).entities();
    if (contents.size() != 1) return;
    world.remove_resource<ContentOutdated>();
    const engine::Entity content = contents.front();
    if (const auto* focus = world.get_resource<resources::FocusElement>();
        focus != nullptr && world.has<StartButton>(focus->entity)) {
        world.remove_resource<resources::FocusElement>();
    }
    auto commands = cx.commands();
    for (engine::Entity child : world.children_of(content)) commands.despawn(child);

    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const auto& context = world.resource<LobbyContext>();
    const auto style = ui::form::screen_label_style(fonts, theme);
    const Builder b{commands, theme, style, context, roles_of(context, own_user_id(world))};

    b.label(content, context.name);

    Node columns_node;
    columns_node.flex_direction = FlexDirection::Row;
    columns_node.width = vw(70);
    columns_node.height = vh(50);
    columns_node.margin = UiRect::all(px(10));
    columns_node.column_gap = px(20);
    auto columns = spawn_box(commands, content, columns_node, "Lobby columns");

    const BackgroundColor panel{theme.text_box_background_color.to_color()};
    auto settings = spawn_box(commands, columns.id(), side_column(), "Settings");
    settings.insert(panel);
    b.label(settings.id(), "Settings");

    auto mode = spawn_box(commands, settings.id(), group(), "Mode");
    b.label(mode.id(), "Mode");
    auto mode_row = spawn_box(commands, mode.id(), choice_row(), "Mode choices");
    b.choice(mode_row.id(), 0, 0);
    b.choice(mode_row.id(), 0, 1);

    auto teams = spawn_box(commands, settings.id(), group(), "Teams");
    b.label(teams.id(), "Teams");
    auto teams_row = spawn_box(commands, teams.id(), choice_row(), "Team choices");
    b.choice(teams_row.id(), 1, 2);
    b.choice(teams_row.id(), 1, 4);

    auto starbase = spawn_box(commands, settings.id(), group(), "Starbase build time");
    b.label(starbase.id(), "Starbase build time");
    auto starbase_row = spawn_box(commands, starbase.id(), choice_row(), "Starbase controls");
    const unsigned minutes = context.settings.starbase_build_minutes;
    if (b.roles.editable) {
        const float value = static_cast<float>(std::min(minutes, 60u)) / 60.0f;
        auto slider = ui::slider::spawn_slider(commands, starbase_row.id(), theme, vw(12), StarbaseMinutesSlider{},
                                               value, 1.0f / 12.0f);
        slider.observe<ValueChange>(minutes_changed);
        b.label(starbase_row.id(), minutes_text(minutes)).insert(MinutesLabel{slider.id()});
    } else {
        b.label(starbase_row.id(), minutes_text(minutes));
    }

    auto players = spawn_box(commands, columns.id(), side_column(), "Players");
    players.insert(panel);
    b.label(players.id(), fmt::format("Players ({})", context.players.size()));
    Node list = column();
    list.overflow = Overflow::scroll_y();
    list.flex_grow = 1.0f;
    list.min_height = px(0);
    auto player_list = spawn_box(commands, players.id(), list, "Player list");
    player_list.insert(ScrollPosition{}, Hovered{}, PlayerList{});
    for (const auto& player : context.players) {
        b.label(player_list.id(), player.user_id == context.owner_id ? player.username + " (owner)" : player.username);
    }

    const char* waiting = context.game_server               ? "Waiting for game server..."
                          : context.waiting_for_game_server ? "Waiting for a free game server..."
                                                            : "Waiting for start";
    b.label(content, waiting);

    if (b.roles.owner) {
        if (b.roles.editable) {
            ui::form::spawn_text_button(commands, content, theme, "Start", style)
                .insert(StartButton{}, ui::FocusOrder{1})
                .observe<PointerClick>(start_clicked)
                .observe<ui::KeyEvent>(start_applied);
        }
        b.label(content, "Leaving closes the lobby");
    }
}

void update_minutes_label(engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Tick last = cx.last_run();
    for (auto [e, label, text] : cx.query<engine::Entity, const MinutesLabel, engine::Mut<Text>>()) {
        const auto ticks = world.component_ticks<SliderValue>(label.slider);
        // A freshly built slider keeps the label's own text (which may exceed the slider's 60).
        if (!ticks || !ticks->is_changed(last) || ticks->changed == ticks->added) continue;
        text.set_if_neq(Text{minutes_text(slider_minutes(world.get<SliderValue>(label.slider)->value))});
    }
}

void despawn_ui(engine::SystemContext& cx) {
    ui::screen::despawn_screen<InLobbyUi>(cx);
}

namespace {

Uuid lobby_id_or_nil(const engine::World& world) {
    return world.resource<LobbyContext>().lobby_id.value_or(Uuid{});
}

void leave(engine::SystemContext& cx) {
    ui::screen::play_click(cx);
    leave_lobby_request(cx, lobby_id_or_nil(cx.world()), own_user_id(cx.world()));
    engine::set_next_state(cx.world(), GameState::AwaitLeaveLobby);
}

void start(engine::SystemContext& cx) {
    ui::screen::play_click(cx);
    cx.world().resource_mut<LobbyContext>()->waiting_for_game_server = true;
    start_lobby_request(cx, lobby_id_or_nil(cx.world()));
    engine::set_next_state(cx.world(), GameState::AwaitStartLobby);
}

// Sends `next` when the owner may change the settings now and they differ; stores them at once.
void send_settings(engine::SystemContext& cx, const LobbySettings& next) {
    auto& world = cx.world();
    const auto& context = world.resource<LobbyContext>();
    if (!roles_of(context, own_user_id(world)).editable || next == context.settings) return;
    if (is_tracked(world.resource<PendingRequest>())) return;
    ui::screen::play_click(cx);
    world.resource_mut<LobbyContext>()->settings = next;
    lobby_settings_request(cx, lobby_id_or_nil(world), next);
}

}  // namespace

void leave_clicked(engine::On<PointerClick>&, engine::SystemContext& cx) {
    leave(cx);
}

void leave_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) leave(cx);
}

void start_clicked(engine::On<PointerClick>&, engine::SystemContext& cx) {
    start(cx);
}

void start_applied(engine::On<ui::KeyEvent>& event, engine::SystemContext& cx) {
    if (event->key == engine::KeyCode::Enter) start(cx);
}

void choice_clicked(engine::On<PointerClick>& event, engine::SystemContext& cx) {
    const auto* choice = cx.world().get<SettingChoice>(event.entity());
    if (choice == nullptr) return;
    LobbySettings next = cx.world().resource<LobbyContext>().settings;
    if (choice->setting == 1) {
        next.teams = choice->value;
    } else {
        next.mode = static_cast<LobbyMode>(choice->value & 1u);
    }
    send_settings(cx, next);
}

void minutes_changed(engine::On<ValueChange>& event, engine::SystemContext& cx) {
    if (!event->is_final || !cx.world().has<StarbaseMinutesSlider>(event->source)) return;
    LobbySettings next = cx.world().resource<LobbyContext>().settings;
    next.starbase_build_minutes = slider_minutes(event->value);
    send_settings(cx, next);
}

}  // namespace client::ecs::lobby::in_lobby_ui
