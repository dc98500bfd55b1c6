#pragma once
// Run-time reflection of the client's resource records: each registered record gives its full type
// path, its doc text and its fields by name in declaration order with their doc texts.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace client::reflect {

// One field of a record.
struct FieldInfo {
    std::string_view name;
    std::string_view doc;  // empty when the field has none
};

// One registered record.
struct StructInfo {
    std::string_view type_path;         // full path, e.g. "client::resources::Message"
    std::string_view doc;               // doc text of the type, empty when it has none
    std::span<const FieldInfo> fields;  // in declaration order

    // Index of the field with that name; nullopt for any other name.
    std::optional<std::size_t> index_of(std::string_view field_name) const;
};

// Specialised for every reflected record T with `static const StructInfo info`.
template <class T>
struct Reflect;

// Every registered record: Message, MessageBuffer, OwnId, VisibleHudElements, SelectedTeam, SelectedShipType,
// Metadata, LockCurveGizmos in that order.
std::span<const StructInfo* const> registered_structs();
// The registered record with that full path, or nullptr.
const StructInfo* find_struct(std::string_view type_path);

// The reflection information of T.
template <class T>
const StructInfo& info_of() {
    return Reflect<T>::info;
}

}  // namespace client::reflect

namespace client::resources {
struct Message;
struct MessageBuffer;
struct OwnId;
struct VisibleHudElements;
struct SelectedTeam;
struct SelectedShipType;
struct Metadata;
}  // namespace client::resources

namespace client::ecs::game::lock {
struct LockCurveGizmos;
}  // namespace client::ecs::game::lock

namespace client::reflect {
template <>
struct Reflect<resources::Message> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::MessageBuffer> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::OwnId> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::VisibleHudElements> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::SelectedTeam> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::SelectedShipType> {
    static const StructInfo info;
};
template <>
struct Reflect<resources::Metadata> {
    static const StructInfo info;
};
template <>
struct Reflect<ecs::game::lock::LockCurveGizmos> {
    static const StructInfo info;
};
}  // namespace client::reflect
