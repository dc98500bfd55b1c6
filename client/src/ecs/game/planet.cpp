#include "ecs/game/planet.hpp"

#include <cmath>
#include <engine/core/hierarchy.hpp>
#include <engine/core/name.hpp>
#include <engine/core/query.hpp>
#include <engine/core/unicode_case.hpp>
#include <engine/render/image.hpp>
#include <engine/render/sprite.hpp>
#include <engine/render/text2d.hpp>
#include <engine/render/transform.hpp>
#include <engine/render/visibility.hpp>
#include <model/faction.hpp>
#include <model/model.hpp>
#include <model/moving.hpp>
#include <model/universe.hpp>
#include <string>
#include <vector>

#include "assets/font.hpp"
#include "components.hpp"
#include "ecs/game/camera.hpp"
#include "ecs/game/view.hpp"
#include "game_state.hpp"
#include "ui/scale.hpp"

namespace client::ecs::game::planet {

using engine::Entity;
using game_state::GameState;
using model::faction::Faction;
using model::moving::Position;
using model::universe::Planet;

namespace {

constexpr float kPlanetWidth = 1600.0f;
constexpr float kLabelZ = -799.0f;
constexpr std::uint8_t kJungle = 0x10;
constexpr std::uint8_t kRock = 0x20;

void set_color(engine::Mut<engine::Text2d>& text, engine::Color color) {
    if (text.read().color != color) text->color = color;
}

// A label's place: its planet's point on the minimap picture, 10 logical pixels lower.
engine::Vec3 label_translation(engine::Vec2 picture_center, float picture_width, const float position[2]) {
    return {std::round(picture_center.x + position[0] * picture_width / camera::MINIMAP_WORLD_SIZE),
            std::round(picture_center.y + position[1] * picture_width / camera::MINIMAP_WORLD_SIZE - 10.0f), kLabelZ};
}

std::optional<std::pair<engine::Vec2, float>> minimap_picture(engine::SystemContext& cx) {
    auto picture = cx.query<const MiniMapComponent, const engine::Transform, const engine::Sprite>().single();
    if (!picture) return std::nullopt;
    const auto& [marker, transform, sprite] = *picture;
    if (!sprite.custom_size) return std::nullopt;
    return std::pair{transform.translation.xy(), sprite.custom_size->x};
}

}  // namespace

const assets::texture::ImageHandle& planet_texture(std::string_view name, std::uint8_t flags,
                                                   const assets::texture::TextureAssets& t) {
    const std::string lower = engine::unicode::to_lower(name);
    if (lower == "wasp") return t.planet_wasp;
    if (lower == "earth") return t.planet_earth;
    if (lower == "gliese") return t.planet_gliese;
    if (lower == "trappist") return t.planet_trappist;
    if (flags & kJungle) return t.planet_jungle;
    if (flags & Planet::PROMINENT) {
        if (flags & Planet::FUEL) return t.planet_ice;
        if (flags & Planet::REPAIR) return t.planet_desert;
    } else {
        if (flags & Planet::REPAIR) return t.planet_gas;
        if (flags & Planet::FUEL) return t.planet_lava;
    }
    return (flags & kRock) ? t.planet_rock : t.planet_toxic;
}

void spawn_planets(engine::SystemContext& cx) {
    auto planets = cx.query<Entity, const Planet, const Position, const Faction, const model::Armies>(
        engine::Without<engine::Visibility>{});
    if (planets.is_empty()) return;
    const auto* textures = cx.get_resource<assets::texture::TextureAssets>();
    const auto* fonts = cx.get_resource<assets::font::FontAssets>();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!textures || !fonts || !theme) return;
    float width = 512.0f;
    if (const auto* images = cx.get_resource<engine::Assets<engine::Image>>()) {
        if (const engine::Image* earth = images->get(textures->planet_earth))
            width = static_cast<float>(earth->width());
    }
    const float s = kPlanetWidth / width;
    const auto picture = minimap_picture(cx);
    struct Label {
        Entity planet;
        Position position;
        std::string name;
        bool prominent;
        engine::Color color;
    };
    std::vector<Label> labels;
    auto commands = cx.commands();
    int rank = 0;
    for (auto [e, planet, position, faction, armies] : planets) {
        ++rank;
        const bool prominent = (planet.flags & Planet::PROMINENT) != 0;
        const engine::Color color = view::faction_color(*theme, faction);
        auto entity = commands.entity(e);
        entity.insert(engine::Sprite::from_image(planet_texture(planet.name, planet.flags, *textures)),
                      engine::Visibility::Visible,
                      engine::Transform::from_xyz(position.x, position.y, -500.0f + static_cast<float>(rank))
                          .with_scale({s, s, 1.0f}),
                      engine::RenderLayers::from_layers({ZOOM_LAYER, MINIMAP_LAYER}));
        engine::Text2d name;
        name.text = planet.name;
        name.font = prominent ? fonts->roboto_medium : fonts->roboto_light;
        name.font_size = 200.0f;
        name.color = color;
        entity.with_child(engine::Name{"Zoommap Text"}, name, PlanetText{},
                          engine::Transform::from_xyz(0.0f, -400.0f, 0.0f), engine::RenderLayers::layer(ZOOM_LAYER));
        engine::Text2d count;
        count.text = std::to_string(armies.value);
        count.font = fonts->roboto_light;
        count.font_size = 100.0f;
        count.color = color;
        const Entity icon =
            entity
                .with_child(engine::Name{"Armies"}, engine::Sprite::from_image(textures->armies),
                            engine::Transform::from_xyz(-400.0f, 0.0f, 0.0f).with_scale({0.5f, 0.5f, 1.0f}),
                            engine::RenderLayers::layer(ZOOM_LAYER))
                .id();
        commands.entity(icon).with_child(
            engine::Name{"Armies Text"}, count, ArmiesText{},
            engine::Transform::from_xyz(0.0f, -400.0f, 0.0f).with_scale({2.0f, 2.0f, 1.0f}),
            engine::RenderLayers::layer(ZOOM_LAYER));
        if (planet.flags & Planet::FUEL) {
            entity.with_child(engine::Name{"Fuelstation"}, engine::Sprite::from_image(textures->fuelstation),
                              engine::Transform::from_xyz(400.0f, 0.0f, 0.0f).with_scale({0.5f, 0.5f, 1.0f}),
                              engine::RenderLayers::layer(ZOOM_LAYER));
        }
        if (planet.flags & Planet::REPAIR) {
            entity.with_child(engine::Name{"Repair"}, engine::Sprite::from_image(textures->repair),
                              engine::Transform::from_xyz(0.0f, 400.0f, 0.0f).with_scale({0.3f, 0.3f, 1.0f}),
                              engine::RenderLayers::layer(ZOOM_LAYER));
        }
        labels.push_back({e, position, planet.name, prominent, color});
    }
    for (const auto& label : labels) {
        engine::Text2d text;
        text.text = label.name;
        text.font = label.prominent ? fonts->roboto_medium : fonts->roboto_light;
        text.font_size = label.prominent ? 13.0f : 12.0f;
        text.color = label.color;
        MinimapLabel marker{label.planet, {label.position.x, label.position.y}};
        // Placed at once when the picture exists, so the label never shows at the screen's centre.
        const engine::Vec3 at =
            picture ? label_translation(picture->first, picture->second, marker.position) : engine::Vec3{0, 0, kLabelZ};
        commands.spawn(engine::Name{"Minimap Label"}, text, ui::scale::ScaledText{text.font_size}, marker,
                       engine::Transform::from_translation(at), engine::RenderLayers::layer(OVERLAY_LAYER),
                       components::GameElement{});
    }
}

void update_armies_state(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!theme) return;
    for (auto [armies, faction, children] :
         cx.query<const model::Armies, const Faction, const engine::Children>(engine::With<Planet>{})) {
        const engine::Color color = view::faction_color(*theme, faction);
        const std::string count = std::to_string(armies.value);
        for (Entity child : children.entities) {
            const auto* grandchildren = world.get<engine::Children>(child);
            if (!grandchildren) continue;
            for (Entity g : grandchildren->entities) {
                if (!world.get<ArmiesText>(g)) continue;
                auto text = world.get_mut<engine::Text2d>(g);
                if (!text) continue;
                if (text.read().text != count) text->text = count;
                set_color(text, color);
            }
        }
    }
}

void update_faction_state(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!theme) return;
    for (auto [faction, children] : cx.query<const Faction, const engine::Children>(engine::With<Planet>{})) {
        const engine::Color color = view::faction_color(*theme, faction);
        for (Entity child : children.entities) {
            if (!world.get<PlanetText>(child)) continue;
            if (auto text = world.get_mut<engine::Text2d>(child)) set_color(text, color);
        }
    }
}

void update_minimap_label_colors(engine::SystemContext& cx) {
    auto& world = cx.world();
    const auto* theme = cx.get_resource<assets::theme::Theme>();
    if (!theme) return;
    for (auto [label, text] : cx.query<const MinimapLabel, engine::Mut<engine::Text2d>>()) {
        const auto* faction = world.get<Faction>(label.planet);
        if (!faction) continue;
        set_color(text, view::faction_color(*theme, *faction));
    }
}

void update_minimap_label_positions(engine::SystemContext& cx) {
    const auto picture = minimap_picture(cx);
    if (!picture) return;
    for (auto [label, transform] : cx.query<const MinimapLabel, engine::Mut<engine::Transform>>()) {
        const engine::Vec3 at = label_translation(picture->first, picture->second, label.position);
        if (transform.read().translation != at) transform->translation = at;
    }
}

void PlanetPlugin(engine::App& app) {
    app.add_systems<spawn_planets, update_armies_state, update_faction_state, update_minimap_label_colors,
                    update_minimap_label_positions>(engine::Phase::Update)
        .run_if(game_state::run_in_game_state(GameState::Game));
}

}  // namespace client::ecs::game::planet
