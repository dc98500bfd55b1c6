#include "ecs/faction_selection/ui.hpp"

#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/render/image.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <unordered_map>

#include "assets/audio.hpp"
#include "assets/extensions.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme.hpp"
#include "game_state.hpp"
#include "model/user.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "ui/back.hpp"
#include "ui/mod.hpp"
#include "ui/mouse.hpp"
#include "ui/screen.hpp"

namespace client::ecs::faction_selection::ui {

namespace kit = ::client::ui;
using engine::ui::FlexDirection;
using game_state::GameState;
using model::faction::Faction;

namespace {

constexpr Faction TEAMS[] = {Faction::Team1, Faction::Team2, Faction::Team3, Faction::Team4};

}  // namespace

std::string team_label(Faction faction) {
    switch (faction) {
        case Faction::Team1:
            return "Humans";
        case Faction::Team2:
            return "Gliesenians";
        case Faction::Team3:
            return "Trappists";
        case Faction::Team4:
            return "Waspians";
        default:
            return {};
    }
}

std::string player_count_text(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " player" : " players");
}

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& textures = world.resource<assets::texture::TextureAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    float w = 512.0f;
    float h = 512.0f;
    if (const auto* images = world.get_resource<engine::Assets<engine::Image>>()) {
        if (const auto* image = images->get(textures.team1_image); image != nullptr && !image->empty()) {
            w = static_cast<float>(image->width());
            h = static_cast<float>(image->height());
        }
    }
    const kit::LabelStyle style = kit::centred_style(fonts.orbitron, 20.0f, theme.text_color);
    const auto layer = engine::RenderLayers::layer(kit::UI_LAYER);
    auto commands = cx.commands();

    auto root = kit::spawn_bundle(commands, kit::ui_layout(FlexDirection::Column), FactionSelectUi{});
    auto back = kit::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    kit::back::with_back_action(back, static_cast<std::uint8_t>(GameState::ShowLobbies));
    kit::spawn_child(commands, root.id(), kit::label("Select your faction", style));
    auto row = commands.spawn(kit::centred_layout(FlexDirection::Row), engine::Name{"Horizontal layout"}, layer);
    row.set_parent(root.id());

    std::uint8_t order = 1;
    for (const Faction team : TEAMS) {
        auto column =
            commands.spawn(kit::centred_layout(FlexDirection::Column), engine::Name{"Vertical layout"}, layer);
        column.set_parent(row.id());
        kit::spawn_child(commands, column.id(), kit::label(team_label(team), style));
        auto button = kit::spawn_child(
            commands, column.id(),
            kit::image_button(kit::ImageButtonSize{20.0f, w / h, w}, assets::extensions::team_image(team, textures)),
            TeamButton{team}, kit::FocusOrder{order++});
        button.observe<engine::ui::PointerOver>(kit::hover_over);
        button.observe<engine::ui::PointerOut>(kit::hover_out);
        button.observe<engine::ui::PointerClick>(kit::mouse::acquire_focus_on_click);
        button.observe<engine::ui::PointerRelease>(kit::button_released);
        button.observe<engine::ui::PointerPress>(kit::button_pressed);
        button.observe<engine::ui::PointerClick>(faction_clicked);
        kit::spawn_child(commands, column.id(), kit::label(player_count_text(0), style), TeamCountLabel{team});
    }
}

void despawn_ui(engine::SystemContext& cx) {
    cx.commands().remove_resource<resources::FocusElement>();
    auto roots = cx.query<engine::Entity>(engine::With<FactionSelectUi>{}).entities();
    if (roots.size() == 1) cx.commands().despawn(roots.front());
}

void update_team_counts(engine::SystemContext& cx) {
    std::unordered_map<Faction, std::size_t> counts;
    for (auto [faction] : cx.query<const Faction>(engine::With<model::user::Username>{})) ++counts[faction];
    for (auto [label, text] : cx.query<const TeamCountLabel, engine::Mut<engine::ui::Text>>()) {
        text.set_if_neq(engine::ui::Text{player_count_text(counts[label.faction])});
    }
}

void faction_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* button = world.get<TeamButton>(event.entity());
    if (button == nullptr) return;
    cx.commands().insert_resource(resources::SelectedTeam{button->faction});
    engine::set_next_state(world, GameState::FactionSelected);
    kit::screen::play_click(cx);
}

}  // namespace client::ecs::faction_selection::ui
