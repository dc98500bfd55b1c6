#include "ecs/game/hud/refit.hpp"

#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/image.hpp>
#include <engine/render/visibility.hpp>
#include <engine/ui/node.hpp>
#include <model/ship.hpp>
#include <packets/client_packets.hpp>

#include "assets/audio.hpp"
#include "assets/extensions.hpp"
#include "assets/texture.hpp"
#include "components.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "ui/mod.hpp"

namespace client::ecs::game::hud::refit {

namespace kit = ::client::ui;
namespace cp = packets::client_packets;
using model::ship::ShipType;

namespace {
constexpr ShipType kButtonOrder[] = {ShipType::Scout,   ShipType::Destroyer,  ShipType::Cruiser,
                                     ShipType::Assault, ShipType::Battleship, ShipType::Starbase};
}  // namespace

void spawn_refit_panel(engine::World& world, engine::Commands commands, engine::Entity root,
                       model::faction::Faction faction) {
    const auto& textures = world.resource<assets::texture::TextureAssets>();
    float w = 512.0f;
    float h = 512.0f;
    if (const auto* images = world.get_resource<engine::Assets<engine::Image>>()) {
        if (const auto* image = images->get(textures.human_sc); image != nullptr && !image->empty()) {
            w = static_cast<float>(image->width());
            h = static_cast<float>(image->height());
        }
    }
    const auto layer = engine::RenderLayers::layer(kit::UI_LAYER);

    engine::ui::Node column;
    column.flex_direction = engine::ui::FlexDirection::Column;
    column.height = engine::ui::percent(100);
    column.justify_content = engine::ui::JustifyContent::FlexStart;
    auto container = commands.spawn(column, engine::Name{"Ship selection"}, layer, engine::Visibility::Hidden);
    container.set_parent(root);

    engine::ui::Node row_node;
    row_node.flex_direction = engine::ui::FlexDirection::Row;
    row_node.justify_content = engine::ui::JustifyContent::Center;
    row_node.align_items = engine::ui::AlignItems::Center;
    auto row = commands.spawn(
        row_node, engine::Name{"Horizonal layout"},
        engine::ui::BackgroundColor{world.resource<assets::theme::Theme>().text_box_background_color.to_color()},
        engine::Visibility::Inherited);
    row.set_parent(container.id());

    for (const ShipType type : kButtonOrder) {
        auto button = kit::spawn_child(commands, row.id(),
                                       kit::image_button(kit::ImageButtonSize{100.0f / 21.0f, w / h, w},
                                                         assets::extensions::resolve_texture(type, faction, textures)),
                                       components::ShipSelectButton{type}, components::HudClickable{}, HudRefit{},
                                       engine::Visibility::Inherited);
        kit::with_hover_color_and_focus_click(button);
        button.observe<engine::ui::PointerRelease>(kit::button_released);
        button.observe<engine::ui::PointerPress>(kit::button_pressed);
        button.observe<engine::ui::PointerClick>(refit_ship_clicked);
    }
}

void refit_ship_clicked(engine::On<engine::ui::PointerClick>& event, engine::SystemContext& cx) {
    const auto* button = cx.world().get<components::ShipSelectButton>(event.entity());
    if (button == nullptr) return;
    if (const auto* sounds = cx.get_resource<assets::audio::AudioAssets>())
        play_sound(cx.commands(), sounds->click, 1.0f);
    cx.write(cp::ClientPackets{cp::Refit{button->ship_type}});
}

void update_refit_visibility(engine::SystemContext& cx) {
    const auto* visible = cx.get_resource<resources::VisibleHudElements>();
    if (visible == nullptr) return;
    const engine::Visibility want = visible->refit ? engine::Visibility::Visible : engine::Visibility::Hidden;
    for (auto [v] : cx.query<engine::Mut<engine::Visibility>>(engine::With<HudRefit>{})) v.set_if_neq(want);
}

}  // namespace client::ecs::game::hud::refit
