#include "ecs/ship_selection/ui.hpp"

#include <engine/core/query.hpp>
#include <engine/core/state.hpp>
#include <engine/render/image.hpp>
#include <engine/ui/node.hpp>
#include <model/combat.hpp>
#include <model/model.hpp>
#include <model/rank.hpp>

#include "assets/audio.hpp"
#include "assets/extensions.hpp"
#include "assets/font.hpp"
#include "assets/texture.hpp"
#include "assets/theme.hpp"
#include "components.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "ui/back.hpp"
#include "ui/mod.hpp"
#include "ui/screen.hpp"

namespace client::ecs::ship_selection::ui {

namespace kit = ::client::ui;
using engine::ui::FlexDirection;
using game_state::GameState;
using model::faction::Faction;
using model::ship::ShipType;

std::string ship_label(ShipType type) {
    switch (type) {
        case ShipType::Scout:
            return "Scout";
        case ShipType::Destroyer:
            return "Destroyer";
        case ShipType::Cruiser:
            return "Cruiser";
        case ShipType::Assault:
            return "Assault";
        case ShipType::Battleship:
            return "Battleship";
        case ShipType::Starbase:
            return "Starbase";
        default:
            return {};
    }
}

bool rank_allows(ShipType type, std::uint8_t rank) {
    switch (type) {
        case ShipType::Scout:
            return true;
        case ShipType::Destroyer:
        case ShipType::Assault:
            return rank >= 1;
        case ShipType::Cruiser:
            return rank >= 3;
        case ShipType::Battleship:
            return rank >= 4;
        case ShipType::Starbase:
            return rank >= 5;
        default:
            return false;
    }
}

void spawn_ui(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto& fonts = world.resource<assets::font::FontAssets>();
    const auto& textures = world.resource<assets::texture::TextureAssets>();
    const auto& theme = world.resource<assets::theme::Theme>();
    const kit::LabelStyle style = kit::centred_style(fonts.orbitron, 20.0f, theme.text_color);
    const auto layer = engine::RenderLayers::layer(kit::UI_LAYER);
    auto commands = cx.commands();

    // The root and Back always exist, so the screen can be left even without an own user.
    auto root = kit::spawn_bundle(commands, kit::ui_layout(FlexDirection::Row), ShipSelectUi{});
    auto back = kit::back::spawn_back_button(commands, root.id(), fonts, theme, "Back");
    kit::back::with_back_action(back, static_cast<std::uint8_t>(GameState::ShowLobbies));

    auto own = cx.query<const Faction, const model::combat::TotalKillCount, const model::combat::TotalLossCount>(
                     engine::With<components::OwnUserEntity>{})
                   .single();
    if (!own) return;
    const auto& [faction, kills, losses] = *own;
    const std::uint8_t rank = model::rank::Rank::from_totals(kills.value, losses.value).index();

    float w = 512.0f;
    float h = 512.0f;
    if (const auto* images = world.get_resource<engine::Assets<engine::Image>>()) {
        if (const auto* image = images->get(textures.human_sc); image != nullptr && !image->empty()) {
            w = static_cast<float>(image->width());
            h = static_cast<float>(image->height());
        }
    }

    auto column = commands.spawn(kit::centred_layout(FlexDirection::Column), engine::Name{"Vertical layout"}, layer);
    column.set_parent(root.id());
    kit::spawn_child(commands, column.id(), kit::label("Select your ship type", style));
    auto row = commands.spawn(kit::centred_layout(FlexDirection::Row), engine::Name{"Horizontal layout"}, layer);
    row.set_parent(column.id());

    std::uint8_t order = 1;
    for (const ShipType type : CARD_ORDER) {
        auto card = commands.spawn(kit::centred_layout(FlexDirection::Column), engine::Name{"Vertical layout"}, layer);
        card.set_parent(row.id());
        kit::spawn_child(commands, card.id(), kit::label(ship_label(type), style));
        auto button = kit::spawn_child(commands, card.id(),
                                       kit::image_button(kit::ImageButtonSize{100.0f / 7.0f, w / h, w},
                                                         assets::extensions::resolve_texture(type, faction, textures)),
                                       components::ShipSelectButton{type}, kit::FocusOrder{order++});
        kit::with_hover_color_and_focus_click(button);
        button.observe<engine::ui::PointerRelease>(kit::button_released);
        button.observe<engine::ui::PointerPress>(kit::button_pressed);
        if (rank_allows(type, rank)) {
            button.observe<engine::ui::PointerClick>(ship_clicked);
        } else {
            button.observe<engine::ui::PointerClick>(ship_clicked_missing_rank);
        }
    }
}

void despawn_ui(engine::SystemContext& cx) {
    cx.commands().remove_resource<resources::FocusElement>();
    auto roots = cx.query<engine::Entity>(engine::With<ShipSelectUi>{}).entities();
    if (roots.size() == 1) cx.commands().despawn(roots.front());
}

void ship_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* button = world.get<components::ShipSelectButton>(event.entity());
    if (button == nullptr) return;
    auto commands = cx.commands();
    // The ship of a previous life expires at the lifetime rule's next pass, before the new one is looked for.
    for (auto e : cx.query<engine::Entity>(engine::With<components::OwnShipEntity>{}).entities())
        commands.entity(e).insert(model::RemainingLifetime{model::Duration{}});
    commands.insert_resource(resources::SelectedShipType{button->ship_type});
    engine::set_next_state(world, GameState::ShipSelected);
    kit::screen::play_click(cx);
}

void ship_clicked_missing_rank(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    auto& world = cx.world();
    if (world.get<components::ShipSelectButton>(event.entity()) == nullptr) return;
    if (auto buffer = world.get_resource_mut<resources::MessageBuffer>()) {
        resources::push_message(*buffer,
                                resources::Message{"Your rank is too low for this ship.", Faction::Unknown,
                                                   world.resource<engine::Time<engine::Real>>().elapsed_secs_f64()});
    }
    kit::screen::play_click(cx);
}

}  // namespace client::ecs::ship_selection::ui
