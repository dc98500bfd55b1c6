#include "ecs/game/ship.hpp"

#include <cmath>
#include <engine/core/hierarchy.hpp>
#include <engine/core/log.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/image.hpp>
#include <engine/render/mesh.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/text2d.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <engine/window/input.hpp>
#include <engine/window/window.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/ship.hpp>
#include <model/shipstatus.hpp>
#include <model/user.hpp>
#include <vector>

#include "assets/asset_handles.hpp"
#include "assets/audio.hpp"
#include "assets/extensions.hpp"
#include "assets/texture.hpp"
#include "components.hpp"
#include "ecs/animation.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/movement.hpp"
#include "ecs/game/view.hpp"
#include "game_state.hpp"
#include "resources.hpp"
#include "sound.hpp"
#include "ui/scale.hpp"

namespace client::ecs::game::ship {

using components::OwnShipEntity;
using engine::Entity;
using engine::Visibility;
using game_state::GameState;
using model::faction::Faction;
using model::moving::Direction;
using model::moving::Position;
using model::shipstatus::ShipStatusSet;

namespace {

constexpr float kShipWidth = 700.0f;
constexpr float kShipZ = -100.0f;
constexpr float kCloakRange = 10000.0f;
constexpr float kExplosionRange = 15000.0f;
constexpr float kZoomLabelZ = -801.0f;
constexpr float kMinimapLabelZ = -799.0f;
constexpr float kDegToRad = 0.017453292f;

// The factor that draws a ship of the reference image's width 700 world units wide.
float ship_scale(engine::World& world, const assets::texture::TextureAssets& textures) {
    float width = 512.0f;
    if (const auto* images = world.get_resource<engine::Assets<engine::Image>>()) {
        if (const engine::Image* image = images->get(textures.human_sc)) width = static_cast<float>(image->width());
    }
    return kShipWidth / width;
}

bool is_hidden(const Visibility* v) {
    return v != nullptr && *v == Visibility::Hidden;
}

void set_visibility(engine::Mut<Visibility>& v, Visibility to) {
    if (v.read() != to) *v = to;
}

void set_translation(engine::Mut<engine::Transform>& t, engine::Vec3 to) {
    if (t.read().translation != to) t->translation = to;
}

}  // namespace

std::string label_text(Faction faction, std::optional<std::uint32_t> user_id) {
    static constexpr const char* kLetters[] = {"H", "G", "T", "W", "N", "?"};
    const auto index = static_cast<std::size_t>(faction);
    std::string text = index < 6 ? kLetters[index] : "?";
    text += user_id ? std::to_string(*user_id) : "??";
    return text;
}

float cloak_step(float a, bool cloaked) {
    if (cloaked) return a > CLOAKED_ALPHA ? std::max(a - CLOAK_STEP, CLOAKED_ALPHA) : CLOAKED_ALPHA;
    return a < 1.0f ? std::min(a + CLOAK_STEP, 1.0f) : 1.0f;
}

void spawn_ship_sprite(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* textures = cx.get_resource<assets::texture::TextureAssets>();
    const auto* handles = cx.get_resource<resources::AssetHandles>();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!textures || !handles || !theme) return;
    auto ships =
        cx.query<Entity, const model::Link, const Faction, const Position, const Direction, const model::ship::ShipType,
                 engine::Opt<const model::ship::Scanner>, engine::Opt<const model::ship::CloakScanner>,
                 engine::Opt<const OwnShipEntity>, engine::Opt<const Visibility>>(engine::Without<engine::Sprite>{});
    if (ships.is_empty()) return;
    const float k = ship_scale(world, *textures);
    struct Label {
        Entity ship;
        engine::Color color;
        std::string text;
    };
    std::vector<Label> labels;
    auto commands = cx.commands();
    for (auto [e, link, faction, position, direction, type, scanner, cloak_scanner, own, visibility] : ships) {
        std::optional<std::uint32_t> user_id;
        if (world.get<model::user::Username>(link.value)) {
            if (const auto* id = world.get<model::NetworkEntityId>(link.value)) user_id = id->value;
        }
        engine::Transform transform = engine::Transform::from_xyz(position.x, position.y, kShipZ)
                                          .with_rotation(movement::heading_rotation(direction.value))
                                          .with_scale({k, k, 1.0f});
        auto ship = commands.entity(e);
        ship.insert(engine::Sprite::from_image(assets::extensions::resolve_texture(type, faction, *textures)),
                    transform, engine::RenderLayers::layer(ZOOM_LAYER));
        if (!visibility) ship.insert(Visibility::Visible);
        ship.with_child(engine::Name{"Detonate Area"}, engine::Mesh2d{handles->scanner_mesh},
                        engine::MeshMaterial2d{handles->detonate_area_material}, DetonateAreaDisplay{},
                        engine::Transform::from_xyz(0.0f, 0.0f, 0.3f).with_scale({1.7f / k, 1.7f / k, 1.0f}),
                        engine::RenderLayers::layer(ZOOM_LAYER), Visibility::Hidden);
        if (own && scanner) {
            const float r = static_cast<float>(scanner->value) / 1000.0f / k;
            ship.with_child(engine::Name{"Scanner"}, engine::Mesh2d{handles->scanner_mesh},
                            engine::MeshMaterial2d{handles->scanner_material},
                            engine::Transform::from_xyz(0.0f, 0.0f, 0.0f).with_scale({r, r, 1.0f}),
                            engine::RenderLayers::layer(MINIMAP_LAYER), Visibility::Inherited);
        }
        if (own && cloak_scanner) {
            const float c = static_cast<float>(cloak_scanner->value) / 1000.0f / k;
            ship.with_child(engine::Name{"Cloak Scanner"}, engine::Mesh2d{handles->scanner_mesh},
                            engine::MeshMaterial2d{handles->scanner_material},
                            engine::Transform::from_xyz(0.0f, 0.0f, 0.2f).with_scale({c, c, 1.0f}),
                            engine::RenderLayers::layer(ZOOM_LAYER), Visibility::Inherited);
        }
        ship.with_child(engine::Name{"Shield"}, engine::Mesh2d{handles->shield_mesh},
                        engine::MeshMaterial2d{handles->faction_material(faction)}, ShieldDisplay{},
                        engine::Transform::from_xyz(0.0f, 0.0f, 0.1f), engine::RenderLayers::layer(ZOOM_LAYER),
                        Visibility::Hidden);
        // Hidden until the ship repairs, so it never flashes up on the first frame.
        ship.with_child(engine::Sprite::from_image(textures->repair), RepairDisplay{},
                        engine::Transform::from_xyz(0.0f, 0.0f, 0.0f).with_scale({1.3f, 1.3f, 1.0f}),
                        engine::RenderLayers::layer(ZOOM_LAYER), Visibility::Hidden);
        const engine::Color color = own ? engine::Color::white() : view::faction_color(*theme, faction);
        labels.push_back({e, color, label_text(faction, user_id)});
    }
    for (const auto& label : labels) {
        engine::Text2d minimap;
        minimap.text = label.text;
        minimap.font_size = 10.0f;
        minimap.color = label.color;
        commands.spawn(engine::Name{"Ship Minimap Label"}, minimap, ui::scale::ScaledText{10.0f},
                       ShipMinimapLabel{label.ship}, engine::Transform::from_xyz(0.0f, 0.0f, kMinimapLabelZ),
                       engine::RenderLayers::layer(OVERLAY_LAYER), Visibility::Hidden, components::GameElement{});
        engine::Text2d zoom = minimap;
        zoom.font_size = 12.0f;
        commands.spawn(engine::Name{"Ship Zoom Label"}, zoom, ui::scale::ScaledText{12.0f}, ShipZoomLabel{label.ship},
                       engine::Transform::from_xyz(0.0f, 0.0f, kZoomLabelZ), engine::RenderLayers::layer(OVERLAY_LAYER),
                       Visibility::Hidden, components::GameElement{});
    }
}

void update_cloak_state(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto own = view::own_ship_position(world);
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto commands = cx.commands();
    for (auto [status, position, sprite] :
         cx.query<const ShipStatusSet, const Position, engine::Mut<engine::Sprite>>()) {
        const float a = sprite.read().color.a;
        const bool cloaked = status.contains(ShipStatusSet::CLOAKED);
        const float start = cloaked ? 1.0f : CLOAKED_ALPHA;
        if (a == start && own && audio) {
            const float d = view::distance(position, *own);
            if (d < kCloakRange) {
                play_sound(commands, cloaked ? audio->cloak_on : audio->cloak_off, view::range_volume(d, kCloakRange));
            }
        }
        const float next = cloak_step(a, cloaked);
        if (next != a) sprite->color.a = next;
    }
}

void update_repair_state(engine::SystemContext& cx) {
    auto& world = cx.world();
    const engine::Quat turn = engine::Quat::from_rotation_z(0.1f * kDegToRad);
    for (auto [marker, parent, visibility, transform] :
         cx.query<const RepairDisplay, const engine::Parent, engine::Mut<Visibility>,
                  engine::Mut<engine::Transform>>()) {
        if (!world.get<engine::Sprite>(parent.entity)) continue;
        const auto* status = world.get<ShipStatusSet>(parent.entity);
        const std::uint16_t bits = status ? status->bits : 0;
        const bool shown = (bits & (ShipStatusSet::REPAIRING | ShipStatusSet::DESTROYED)) == ShipStatusSet::REPAIRING;
        set_visibility(visibility, shown ? Visibility::Inherited : Visibility::Hidden);
        transform->rotation = (transform.read().rotation * turn).normalized();
    }
}

void update_shield_state(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto materials = cx.get_resource_mut<engine::Assets<engine::ColorMaterial>>();
    auto commands = cx.commands();
    for (auto [marker, parent, visibility, material] :
         cx.query<const ShieldDisplay, const engine::Parent, engine::Mut<Visibility>,
                  engine::Mut<engine::MeshMaterial2d>>()) {
        const Entity ship = parent.entity;
        if (!world.get<engine::Sprite>(ship)) continue;
        const auto* status = world.get<ShipStatusSet>(ship);
        const std::uint16_t bits = status ? status->bits : 0;
        const bool own = world.get<OwnShipEntity>(ship) != nullptr;
        const bool up = (bits & (ShipStatusSet::SHIELDS_UP | ShipStatusSet::DESTROYED)) == ShipStatusSet::SHIELDS_UP;
        if (!up) {
            if (visibility.read() == Visibility::Hidden) continue;
            if (own && audio) play_sound(commands, audio->shield_down, 1.0f);
            *visibility = Visibility::Hidden;
            continue;
        }
        engine::ColorMaterial current;
        const engine::ColorMaterial* found = materials ? materials.read().get(material.read().material) : nullptr;
        if (found) {
            current = *found;
        } else {
            engine::log::warn("Failed to find shield color material");
        }
        if (const auto* percent = world.get<components::ShieldPercent>(ship); percent && materials) {
            const float alpha = static_cast<float>(percent->value) / 100.0f;
            if (current.color.a != alpha) {
                current.color.a = alpha;
                material->material = materials->add(current);
            }
        }
        if (visibility.read() != Visibility::Inherited) {
            if (own && audio) play_sound(commands, audio->shield_up, 1.0f);
            *visibility = Visibility::Inherited;
        }
    }
}

void spawn_explosion_animations(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* textures = cx.get_resource<assets::texture::TextureAssets>();
    const auto* layouts = cx.get_resource<engine::Assets<engine::TextureAtlasLayout>>();
    const engine::TextureAtlasLayout* layout =
        textures && layouts ? layouts->get(textures->ship_explosion_layout) : nullptr;
    if (!layout) {
        engine::log::warn("Failed to find ship explosion texture atlas layout");
        return;
    }
    const std::size_t n = layout->len();
    const std::uint64_t last = n > 0 ? n - 1 : 0;
    const auto* audio = cx.get_resource<assets::audio::AudioAssets>();
    auto commands = cx.commands();
    for (auto [e, destroyed, position, own] :
         cx.query<Entity, const components::Destroyed, const Position, engine::Opt<const OwnShipEntity>>(
             engine::Added<components::Destroyed>{}, engine::With<engine::Sprite>{},
             engine::With<model::ship::ShipType>{})) {
        auto ship = commands.entity(e);
        ship.insert(Visibility::Hidden);
        animation::Animation explosion;
        explosion.timer = engine::Timer::from_seconds(0.05f, engine::TimerMode::Repeating);
        explosion.current = 0;
        explosion.first = 0;
        explosion.last = last;
        explosion.looping = false;
        ship.with_child(engine::Name{"Explosion"},
                        engine::Sprite::from_atlas_image(textures->ship_explosion_sheet,
                                                         engine::TextureAtlas{textures->ship_explosion_layout, 0}),
                        explosion, engine::Transform::from_xyz(0.0f, 0.0f, 0.0f).with_scale({4.0f, 4.0f, 1.0f}),
                        engine::RenderLayers::layer(ZOOM_LAYER), Visibility::Visible);
        ship.insert(model::RemainingLifetime{model::Duration::from_millis(last * 50)});
        if (audio) view::play_in_range(world, commands, audio->ship_explosion, position, kExplosionRange);
        if (own) {
            const float seconds = static_cast<float>(last * 50) / 1000.0f + 3.0f;
            commands.insert_resource(resources::SwitchGameStateTimer{
                engine::Timer::from_seconds(seconds, engine::TimerMode::Once), GameState::ShipSelection});
        }
    }
}

void update_detonate_area_state(engine::SystemContext& cx) {
    auto own = cx.query<Entity, const OwnShipEntity>().single();
    if (!own) return;
    const Entity ship = std::get<0>(*own);
    const auto* keys = cx.get_resource<engine::ButtonInput<engine::KeyCode>>();
    const bool held = keys && keys->pressed(engine::KeyCode::Space);
    for (auto [marker, parent, visibility] :
         cx.query<const DetonateAreaDisplay, const engine::Parent, engine::Mut<Visibility>>()) {
        if (parent.entity != ship) continue;
        set_visibility(visibility, held ? Visibility::Inherited : Visibility::Hidden);
    }
}

void update_ship_zoom_label_positions(engine::SystemContext& cx) {
    auto& world = cx.world();
    auto window = cx.query<const engine::Window>(engine::With<engine::PrimaryWindow>{}).single();
    if (!window) return;
    auto camera = cx.query<const ZoomCameraComponent, const engine::Camera, const engine::GlobalTransform>().single();
    if (!camera) return;
    const auto& [marker, cam, cam_transform] = *camera;
    const float width = std::get<0>(*window).resolution.width();
    const float height = std::get<0>(*window).resolution.height();
    auto commands = cx.commands();
    for (auto [e, label, transform, visibility] :
         cx.query<Entity, const ShipZoomLabel, engine::Mut<engine::Transform>, engine::Mut<Visibility>>()) {
        if (!world.is_alive(label.ship)) {
            commands.despawn(e);
            continue;
        }
        const auto* ship_transform = world.get<engine::GlobalTransform>(label.ship);
        if (is_hidden(world.get<Visibility>(label.ship)) || !ship_transform) {
            set_visibility(visibility, Visibility::Hidden);
            continue;
        }
        const auto at = cam.world_to_viewport(cam_transform, ship_transform->translation());
        if (!at || !(at->x >= 0.0f && at->x <= width && at->y >= 0.0f && at->y <= height)) {
            set_visibility(visibility, Visibility::Hidden);
            continue;
        }
        set_translation(transform, {std::round(at->x - width / 2.0f + 22.0f), std::round(height / 2.0f - at->y + 22.0f),
                                    kZoomLabelZ});
        set_visibility(visibility, Visibility::Visible);
    }
}

void update_ship_minimap_label_positions(engine::SystemContext& cx) {
    auto& world = cx.world();
    auto picture = cx.query<const MiniMapComponent, const engine::Transform, const engine::Sprite>().single();
    if (!picture) return;
    const auto& [marker, picture_transform, picture_sprite] = *picture;
    if (!picture_sprite.custom_size) return;
    const float mx = picture_transform.translation.x, my = picture_transform.translation.y;
    const float w = picture_sprite.custom_size->x;
    auto commands = cx.commands();
    for (auto [e, label, transform, visibility] :
         cx.query<Entity, const ShipMinimapLabel, engine::Mut<engine::Transform>, engine::Mut<Visibility>>()) {
        if (!world.is_alive(label.ship)) {
            commands.despawn(e);
            continue;
        }
        const auto* position = world.get<Position>(label.ship);
        if (!position || is_hidden(world.get<Visibility>(label.ship))) {
            set_visibility(visibility, Visibility::Hidden);
            continue;
        }
        set_translation(transform, {std::round(mx + position->x * w / camera::MINIMAP_WORLD_SIZE),
                                    std::round(my + position->y * w / camera::MINIMAP_WORLD_SIZE), kMinimapLabelZ});
        set_visibility(visibility, Visibility::Visible);
    }
}

void remove_switch_game_state_timer(engine::SystemContext& cx) {
    if (cx.has_resource<resources::SwitchGameStateTimer>()) {
        cx.commands().remove_resource<resources::SwitchGameStateTimer>();
    }
}

void ShipPlugin(engine::App& app) {
    app.add_systems<spawn_ship_sprite, spawn_explosion_animations, update_shield_state, update_repair_state,
                    update_detonate_area_state, update_cloak_state, update_ship_minimap_label_positions,
                    update_ship_zoom_label_positions>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
    app.on_exit<remove_switch_game_state_timer>(GameState::Game);
}

}  // namespace client::ecs::game::ship
