#include "strict_json.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace client::strict_json {

namespace {

using json = nlohmann::json;

// Builds the tree from SAX events; containers are open on `stack_`.
class TreeBuilder : public nlohmann::json_sax<json> {
public:
    std::optional<std::string> error;
    Value root;

    bool null() override { return put(Value{}); }
    bool boolean(bool b) override {
        Value v;
        v.kind = Value::Kind::Boolean;
        v.boolean = b;
        return put(std::move(v));
    }
    bool number_integer(number_integer_t n) override {
        Value v;
        if (n >= 0) {
            v.kind = Value::Kind::Unsigned;
            v.unsigned_value = static_cast<std::uint64_t>(n);
        } else {
            v.kind = Value::Kind::Signed;
            v.signed_value = n;
        }
        return put(std::move(v));
    }
    bool number_unsigned(number_unsigned_t n) override {
        Value v;
        v.kind = Value::Kind::Unsigned;
        v.unsigned_value = n;
        return put(std::move(v));
    }
    bool number_float(number_float_t, const string_t&) override {
        Value v;
        v.kind = Value::Kind::Float;
        return put(std::move(v));
    }
    bool string(string_t& s) override {
        Value v;
        v.kind = Value::Kind::String;
        v.string = std::move(s);
        return put(std::move(v));
    }
    bool binary(binary_t&) override { return fail("invalid JSON: binary value"); }
    bool start_object(std::size_t) override { return open(Value::Kind::Object); }
    bool start_array(std::size_t) override { return open(Value::Kind::Array); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override {
        stack_.back()->keys.push_back(std::move(k));
        return true;
    }
    // nlohmann's own message quotes the bytes last read, which may be part of a secret: only the position.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return fail(fmt::format("invalid JSON at byte {}", position));
    }

private:
    bool fail(std::string text) {
        if (!error) error = std::move(text);
        return false;
    }
    // The slot the next value goes into.
    Value* slot() {
        if (stack_.empty()) return &root;
        return &stack_.back()->items.emplace_back();
    }
    bool put(Value v) {
        *slot() = std::move(v);
        return true;
    }
    bool open(Value::Kind kind) {
        if (stack_.size() >= MAX_DEPTH) return fail("recursion limit exceeded");
        Value* v = slot();
        v->kind = kind;
        stack_.push_back(v);
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }
    // Pointers stay valid: only the innermost open container grows.
    std::vector<Value*> stack_;
};

}  // namespace

std::variant<Value, std::string> parse(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return std::string("invalid JSON: byte order mark");
    TreeBuilder builder;
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    if (!ok || builder.error) return builder.error.value_or("invalid JSON");
    return std::move(builder.root);
}

std::string_view type_name(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Boolean:
            return "boolean";
        case Value::Kind::Unsigned:
        case Value::Kind::Signed:
            return "integer";
        case Value::Kind::Float:
            return "floating point";
        case Value::Kind::String:
            return "string";
        case Value::Kind::Array:
            return "sequence";
        case Value::Kind::Object:
            return "map";
    }
    return "null";
}

std::string invalid_type(const Value& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", type_name(value), expected);
}

Error read(const Value& v, bool& out) {
    if (v.kind != Value::Kind::Boolean) return invalid_type(v, "a boolean");
    out = v.boolean;
    return std::nullopt;
}

Error read(const Value& v, std::string& out) {
    if (v.kind != Value::Kind::String) return invalid_type(v, "a string");
    out = v.string;
    return std::nullopt;
}

namespace {

template <class T>
Error read_unsigned(const Value& v, T& out, std::string_view expected) {
    if (v.kind == Value::Kind::Signed) return fmt::format("invalid value: integer, expected {}", expected);
    if (v.kind != Value::Kind::Unsigned) return invalid_type(v, expected);
    if (v.unsigned_value > std::numeric_limits<T>::max())
        return fmt::format("invalid value: integer, expected {}", expected);
    out = static_cast<T>(v.unsigned_value);
    return std::nullopt;
}

}  // namespace

Error read(const Value& v, std::uint8_t& out) {
    return read_unsigned(v, out, "u8");
}

Error read(const Value& v, std::uint16_t& out) {
    return read_unsigned(v, out, "u16");
}

Error read(const Value& v, Uuid& out) {
    if (v.kind != Value::Kind::String) return invalid_type(v, "a formatted UUID string");
    std::string reason;
    auto parsed = Uuid::parse(v.string, &reason);
    if (!parsed) return "UUID parsing failed: " + reason;
    out = *parsed;
    return std::nullopt;
}

Error read_struct(const Value& v, std::string_view expected, std::span<const Field> fields) {
    const auto invalid_length = [&](std::size_t n) {
        return fmt::format("invalid length {}, expected {} with {} elements", n, expected, fields.size());
    };
    if (v.kind == Value::Kind::Array) {
        if (v.items.size() > fields.size()) return invalid_length(v.items.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < v.items.size()) {
                if (auto e = fields[i].read(v.items[i])) return e;
            } else if (fields[i].required) {
                return invalid_length(v.items.size());
            }
        }
        return std::nullopt;
    }
    if (v.kind != Value::Kind::Object) return invalid_type(v, expected);
    std::vector<bool> seen(fields.size(), false);
    for (std::size_t m = 0; m < v.keys.size(); ++m) {
        const std::string& key = v.keys[m];
        const Value& value = v.items[m];
        std::size_t i = 0;
        while (i < fields.size() && fields[i].name != key) ++i;
        if (i == fields.size()) continue;  // not a member of this type
        if (seen[i]) return fmt::format("duplicate field `{}`", key);
        seen[i] = true;
        if (auto e = fields[i].read(value)) return e;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required && !seen[i]) return fmt::format("missing field `{}`", fields[i].name);
    }
    return std::nullopt;
}

}  // namespace client::strict_json
