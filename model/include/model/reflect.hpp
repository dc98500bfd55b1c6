#pragma once
// Run-time reflection of the model's unit-only enumerations: each registered enumeration lists its
// variants by name in index order with their doc texts, and converts to and from a dynamic value
// that names the variant.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace model::reflect {

// One unit variant of an enumeration.
struct VariantInfo {
    std::string_view name;
    std::string_view doc;  // empty when the variant has none
};

// One registered enumeration.
struct EnumInfo {
    std::string_view type_path;             // full path, e.g. "model::faction::Faction"
    std::string_view doc;                   // doc text of the type, empty when it has none
    std::span<const VariantInfo> variants;  // in index order

    // Index of the variant with that name; nullopt for a name that is not a variant.
    std::optional<std::size_t> index_of(std::string_view variant_name) const;
};

// A type-erased enumeration value: the type it belongs to and the variant's name.
struct DynamicEnum {
    std::string type_path;
    std::string variant_name;
    bool operator==(const DynamicEnum&) const = default;
};

// Specialised for every reflected enumeration E with `static constexpr std::size_t count` (its
// number of variants) and `static const EnumInfo info`.
template <class E>
struct Reflect;

// Every registered enumeration: Faction, ShipType, TorpedoStatus in that order.
std::span<const EnumInfo* const> registered_enums();
// The registered enumeration with that full path, or nullptr.
const EnumInfo* find_enum(std::string_view type_path);

// Number of variants of E.
template <class E>
constexpr std::size_t variant_count() {
    return Reflect<E>::count;
}

// Name of a variant of E; empty for a value outside the variants.
template <class E>
std::string_view variant_name(E value) {
    auto i = static_cast<std::size_t>(value);
    return i < variant_count<E>() ? Reflect<E>::info.variants[i].name : std::string_view{};
}

// The variant of E with that name; nullopt for any other name.
template <class E>
std::optional<E> from_variant_name(std::string_view name) {
    if (auto i = Reflect<E>::info.index_of(name)) return static_cast<E>(*i);
    return std::nullopt;
}

// The dynamic form of a value of E.
template <class E>
DynamicEnum to_dynamic(E value) {
    return {std::string(Reflect<E>::info.type_path), std::string(variant_name(value))};
}

// The value a dynamic enumeration names; nullopt when it is of another type or names no variant.
template <class E>
std::optional<E> from_dynamic(const DynamicEnum& value) {
    if (value.type_path != Reflect<E>::info.type_path) return std::nullopt;
    return from_variant_name<E>(value.variant_name);
}

}  // namespace model::reflect
