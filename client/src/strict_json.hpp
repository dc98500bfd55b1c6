#pragma once
// Strict JSON reading for the service answers: a document tree that keeps members in order and twice-given
// keys, built over nlohmann's SAX events, and readers of typed fields on it. Error texts name keys and JSON
// types, never a value (an answer may hold a token).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "uuid.hpp"

namespace client::strict_json {

struct Value {
    enum class Kind : std::uint8_t { Null, Boolean, Unsigned, Signed, Float, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    std::string string;
    std::vector<Value> items;       // Array elements; Object member values
    std::vector<std::string> keys;  // Object member keys, beside `items`, in document order, duplicates kept
};

// Nesting deeper than this is refused.
inline constexpr std::size_t MAX_DEPTH = 128;

// One JSON value with nothing but white space after it; a byte order mark is refused.
std::variant<Value, std::string> parse(std::string_view text);

// "null", "boolean", "integer", "floating point", "string", "sequence" or "map".
std::string_view type_name(const Value& value);

// "invalid type: {type}, expected {expected}".
std::string invalid_type(const Value& value, std::string_view expected);

// Readers of one value; on failure they return the error text.
using Error = std::optional<std::string>;
Error read(const Value& v, bool& out);
Error read(const Value& v, std::string& out);
Error read(const Value& v, std::uint8_t& out);
Error read(const Value& v, std::uint16_t& out);
Error read(const Value& v, Uuid& out);

template <class T>
Error read(const Value& v, std::vector<T>& out) {
    if (v.kind != Value::Kind::Array) return invalid_type(v, "a sequence");
    out.clear();
    out.reserve(v.items.size());
    for (const Value& item : v.items) {
        T element{};
        if (auto e = read(item, element)) return e;
        out.push_back(std::move(element));
    }
    return std::nullopt;
}

// A struct member: its key, whether it must be given, and how it is read.
struct Field {
    std::string_view name;
    bool required;
    std::function<Error(const Value&)> read;
};

template <class T>
Field required(std::string_view name, T& target) {
    return {name, true, [&target](const Value& v) { return read(v, target); }};
}
template <class T>
Field optional(std::string_view name, T& target) {
    return {name, false, [&target](const Value& v) { return read(v, target); }};
}
// Null or absent reads as none.
template <class T>
Field nullable(std::string_view name, std::optional<T>& target) {
    return {name, false, [&target](const Value& v) -> Error {
                if (v.kind == Value::Kind::Null) {
                    target.reset();
                    return std::nullopt;
                }
                T inner{};
                if (auto e = read(v, inner)) return e;
                target = std::move(inner);
                return std::nullopt;
            }};
}

// Reads a struct given as an object (keys in any order, unknown keys skipped, a key twice an error) or as an
// array of its members in declaration order. `expected` is the struct's name ("struct Lobby").
Error read_struct(const Value& v, std::string_view expected, std::span<const Field> fields);

// Parses `text` and reads it with `reader`.
template <class T, class Reader>
std::variant<T, std::string> parse_as(std::string_view text, Reader reader) {
    auto parsed = parse(text);
    if (auto* e = std::get_if<std::string>(&parsed)) return std::move(*e);
    T out{};
    if (auto e = reader(std::get<Value>(parsed), out)) return std::move(*e);
    return out;
}

}  // namespace client::strict_json
