#include "reflect.hpp"

#include <array>

#include "resources.hpp"

namespace client::reflect {

namespace {

constexpr std::array<FieldInfo, 3> message_fields{{
    {"text", ""},
    {"faction", ""},
    {"received_secs", " Real time in seconds when the message was received."},
}};
constexpr std::array<FieldInfo, 1> message_buffer_fields{{{"messages", ""}}};
constexpr std::array<FieldInfo, 1> own_id_fields{{{"id", ""}}};
constexpr std::array<FieldInfo, 3> visible_hud_elements_fields{{
    {"teamlist", ""},
    {"messages", ""},
    {"refit", ""},
}};

constexpr std::array<FieldInfo, 1> selected_team_fields{{{"faction", ""}}};
constexpr std::array<FieldInfo, 1> selected_ship_type_fields{{{"ship_type", ""}}};
constexpr std::array<FieldInfo, 2> metadata_fields{{{"version", ""}, {"universe_size", ""}}};

// The lists above follow the records: these stop compiling when a field is added, removed or renamed.
static_assert(requires(const resources::Message& m) { m.text, m.faction, m.received_secs; });
static_assert(requires(const resources::MessageBuffer& b) { b.messages; });
static_assert(requires(const resources::OwnId& o) { o.id; });
static_assert(requires(const resources::VisibleHudElements& v) { v.teamlist, v.messages, v.refit; });
static_assert(requires(const resources::SelectedTeam& t) { t.faction; });
static_assert(requires(const resources::SelectedShipType& t) { t.ship_type; });
static_assert(requires(const resources::Metadata& m) { m.version, m.universe_size; });
[[maybe_unused]] void field_counts(const resources::Message& m, const resources::MessageBuffer& b,
                                   const resources::OwnId& o, const resources::VisibleHudElements& v) {
    [[maybe_unused]] const auto& [m1, m2, m3] = m;
    [[maybe_unused]] const auto& [b1] = b;
    [[maybe_unused]] const auto& [o1] = o;
    [[maybe_unused]] const auto& [v1, v2, v3] = v;
}
[[maybe_unused]] void more_field_counts(const resources::SelectedTeam& t, const resources::SelectedShipType& s,
                                        const resources::Metadata& m) {
    [[maybe_unused]] const auto& [t1] = t;
    [[maybe_unused]] const auto& [s1] = s;
    [[maybe_unused]] const auto& [m1, m2] = m;
}

}  // namespace

const StructInfo Reflect<resources::Message>::info{"client::resources::Message", "", message_fields};
const StructInfo Reflect<resources::MessageBuffer>::info{"client::resources::MessageBuffer", "", message_buffer_fields};
const StructInfo Reflect<resources::OwnId>::info{
    "client::resources::OwnId", " Represents the own network id as assigned by the server after login.", own_id_fields};
const StructInfo Reflect<resources::VisibleHudElements>::info{"client::resources::VisibleHudElements", "",
                                                              visible_hud_elements_fields};
const StructInfo Reflect<resources::SelectedTeam>::info{"client::resources::SelectedTeam", "", selected_team_fields};
const StructInfo Reflect<resources::SelectedShipType>::info{"client::resources::SelectedShipType", "",
                                                            selected_ship_type_fields};
const StructInfo Reflect<resources::Metadata>::info{"client::resources::Metadata", "", metadata_fields};
const StructInfo Reflect<ecs::game::lock::LockCurveGizmos>::info{
    "client::ecs::game::lock::LockCurveGizmos",
    " Custom gizmo group so the lock curve renders on zoom and minimap cameras.",
    {}};

std::optional<std::size_t> StructInfo::index_of(std::string_view field_name) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == field_name) return i;
    }
    return std::nullopt;
}

namespace {
constexpr std::array<const StructInfo*, 8> registry{
    &Reflect<resources::Message>::info,      &Reflect<resources::MessageBuffer>::info,
    &Reflect<resources::OwnId>::info,        &Reflect<resources::VisibleHudElements>::info,
    &Reflect<resources::SelectedTeam>::info, &Reflect<resources::SelectedShipType>::info,
    &Reflect<resources::Metadata>::info,     &Reflect<ecs::game::lock::LockCurveGizmos>::info,
};
}  // namespace

std::span<const StructInfo* const> registered_structs() {
    return registry;
}

const StructInfo* find_struct(std::string_view type_path) {
    for (const StructInfo* info : registry) {
        if (info->type_path == type_path) return info;
    }
    return nullptr;
}

}  // namespace client::reflect
