#pragma once
// Not API: the field codec behind both message enumerations. Every field's encoding follows from
// its C++ type (u8 raw, wider integers varints, enumerations by index, records field by field), so
// a message type only lists its fields with `fields(T&)` returning a std::tie of them.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "model/faction.hpp"
#include "model/moving.hpp"
#include "model/ship.hpp"
#include "model/shipstatus.hpp"
#include "model/torpedo.hpp"
#include "packets/encoding.hpp"
#include "packets/spatial_force_kind.hpp"

namespace packets::detail {

// Variant counts of the enumerations that travel as fields.
template <class E>
inline constexpr std::uint32_t enum_count = static_cast<std::uint32_t>(model::reflect::variant_count<E>());
template <>
inline constexpr std::uint32_t enum_count<SpatialForceKind> = spatial_force_kind_count;

inline void write_field(Writer& w, std::uint8_t v) {
    w.u8(v);
}
inline void write_field(Writer& w, std::uint16_t v) {
    w.varint_u16(v);
}
inline void write_field(Writer& w, std::uint32_t v) {
    w.varint_u32(v);
}
inline void write_field(Writer& w, std::uint64_t v) {
    w.varint_u64(v);
}
inline void write_field(Writer& w, u128 v) {
    w.varint_u128(v);
}
inline void write_field(Writer& w, bool v) {
    w.boolean(v);
}
inline void write_field(Writer& w, float v) {
    w.f32(v);
}
inline void write_field(Writer& w, double v) {
    w.f64(v);
}
inline void write_field(Writer& w, const std::string& v) {
    w.text(v);
}
inline void write_field(Writer& w, const model::moving::Position& v) {
    w.f32(v.x);
    w.f32(v.y);
}
inline void write_field(Writer& w, const model::shipstatus::ShipStatusSet& v) {
    w.varint_u16(v.bits);
}
inline void write_field(Writer& w, const std::pair<std::uint32_t, std::uint32_t>& v) {
    w.varint_u32(v.first);
    w.varint_u32(v.second);
}
template <class E>
requires std::is_enum_v<E>
void write_field(Writer& w, E v) {
    w.enumeration(v);
}

inline void read_field(Reader& r, std::uint8_t& v) {
    v = r.u8();
}
inline void read_field(Reader& r, std::uint16_t& v) {
    v = r.varint_u16();
}
inline void read_field(Reader& r, std::uint32_t& v) {
    v = r.varint_u32();
}
inline void read_field(Reader& r, std::uint64_t& v) {
    v = r.varint_u64();
}
inline void read_field(Reader& r, u128& v) {
    v = r.varint_u128();
}
inline void read_field(Reader& r, bool& v) {
    v = r.boolean();
}
inline void read_field(Reader& r, float& v) {
    v = r.f32();
}
inline void read_field(Reader& r, double& v) {
    v = r.f64();
}
inline void read_field(Reader& r, std::string& v) {
    v = r.text();
}
inline void read_field(Reader& r, model::moving::Position& v) {
    v.x = r.f32();
    v.y = r.f32();
}
inline void read_field(Reader& r, model::shipstatus::ShipStatusSet& v) {
    v.bits = r.varint_u16();
}
inline void read_field(Reader& r, std::pair<std::uint32_t, std::uint32_t>& v) {
    v.first = r.varint_u32();
    v.second = r.varint_u32();
}
template <class E>
requires std::is_enum_v<E>
void read_field(Reader& r, E& v) {
    v = r.enumeration<E, enum_count<E>>();
}

// Records: every type with a `fields` overload found by lookup.
template <class T>
concept Record = requires(T& t) {
    fields(t);
};

template <Record T>
void write_field(Writer& w, const T& v) {
    std::apply([&](const auto&... f) { (write_field(w, f), ...); }, fields(const_cast<T&>(v)));
}
template <Record T>
void read_field(Reader& r, T& v) {
    std::apply([&](auto&... f) { (read_field(r, f), ...); }, fields(v));
}

// An enumeration of records: the variant index, then the alternative's fields.
template <class Variant>
void write_variant(Writer& w, const Variant& v) {
    w.variant_index(static_cast<std::uint32_t>(v.index()));
    std::visit([&](const auto& alt) { write_field(w, alt); }, v);
}

template <class Variant, std::size_t I>
void read_alternative(Reader& r, Variant& out) {
    read_field(r, out.template emplace<I>());
}

template <class Variant, std::size_t... I>
constexpr auto alternative_readers(std::index_sequence<I...>) {
    return std::array<void (*)(Reader&, Variant&), sizeof...(I)>{&read_alternative<Variant, I>...};
}

// One reader per alternative, by index.
template <class Variant>
inline constexpr auto readers_of =
    alternative_readers<Variant>(std::make_index_sequence<std::variant_size_v<Variant>>{});

// The variant index, then the alternative's fields, decoded in place.
template <class Variant>
DecodeResult<Variant> read_variant(std::span<const std::uint8_t> bytes) {
    Reader r(bytes);
    const std::uint32_t index = r.variant_index(static_cast<std::uint32_t>(std::variant_size_v<Variant>));
    if (r.failed()) return r.take_error();
    DecodeResult<Variant> result{Variant{}};
    readers_of<Variant>[index](r, result.value());
    if (r.failed()) return r.take_error();
    return result;
}

}  // namespace packets::detail
