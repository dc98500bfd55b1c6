#pragma once
// The compact binary encoding shared by both directions: little-endian, no field names, counts,
// padding or alignment. u8 is one raw byte; u16/u32/u64/u128 are varints (0..250 in one byte,
// else a marker 251/252/253/254 followed by 2/4/8/16 little-endian bytes); bool is 0 or 1; f32 and
// f64 are IEEE 754; a text is a u64 varint byte length and UTF-8 bytes; an enumeration is its
// variant index as a u32 varint followed by the variant's fields.
//
// Reader is sticky: the first failure is kept, the rest of the input is abandoned and every later
// read returns a zero value, so message decoders read straight through and check once at the end.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace packets {

using u128 = unsigned __int128;
using Bytes = std::vector<std::uint8_t>;

enum class DecodeErrorKind : std::uint8_t {
    UnexpectedEnd,        // the bytes end before a value is complete
    InvalidVarintMarker,  // a varint starts with 255 or a marker wider than its type
    InvalidBool,          // a bool byte other than 0 or 1
    InvalidUtf8,          // a text that is not UTF-8
    InvalidVariantIndex,  // an enumeration index out of range
};

struct DecodeError {
    DecodeErrorKind kind = DecodeErrorKind::UnexpectedEnd;
    std::string message;  // e.g. "variant index 0 <= i < 12"
    bool operator==(const DecodeError&) const = default;
};

// A decoded value or the reason the whole message was rejected.
template <class T>
class [[nodiscard]] DecodeResult {
public:
    DecodeResult(T value) : v_(std::in_place_index<0>, std::move(value)) {}            // NOLINT: implicit
    DecodeResult(DecodeError error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    // True when a value is held.
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    // The rejection; only when !ok().
    const DecodeError& error() const { return std::get<1>(v_); }

private:
    std::variant<T, DecodeError> v_;
};

// Appends encoded values to a byte buffer; cannot fail.
class Writer {
public:
    explicit Writer(Bytes& out) : out_(out) {}

    void u8(std::uint8_t v) { out_.push_back(v); }
    void boolean(bool v) { out_.push_back(v ? 1 : 0); }
    void f32(float v) { put_le(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { put_le(std::bit_cast<std::uint64_t>(v)); }
    // Shortest varint form of each width.
    void varint_u16(std::uint16_t v) { varint_u64(v); }
    void varint_u32(std::uint32_t v) { varint_u64(v); }
    void varint_u64(std::uint64_t v);
    void varint_u128(u128 v);
    // Byte length as a u64 varint, then the bytes.
    void text(std::string_view s);
    // A variant index (u32 varint).
    void variant_index(std::uint32_t i) { varint_u32(i); }
    template <class E>
    void enumeration(E e) {
        variant_index(static_cast<std::uint32_t>(e));
    }

private:
    template <class U>
    void put_le(U v) {
        if constexpr (std::endian::native == std::endian::big) v = detail_byteswap(v);
        std::uint8_t bytes[sizeof(U)];
        std::memcpy(bytes, &v, sizeof(U));
        out_.insert(out_.end(), bytes, bytes + sizeof(U));
    }
    template <class U>
    static U detail_byteswap(U v) {
        U r = 0;
        for (std::size_t i = 0; i < sizeof(U); ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
        return r;
    }

    Bytes& out_;
};

// Reads encoded values from the bytes of one message; see the sticky-failure note above.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    std::uint8_t u8() {
        if (p_ == end_) return fail_end(), 0;
        return *p_++;
    }
    bool boolean() {
        const std::uint8_t b = u8();
        if (b > 1) return fail_bool(b), false;
        return b == 1;
    }
    float f32() { return std::bit_cast<float>(get_le<std::uint32_t>()); }
    double f64() { return std::bit_cast<double>(get_le<std::uint64_t>()); }
    std::uint16_t varint_u16() { return static_cast<std::uint16_t>(varint<251>()); }
    std::uint32_t varint_u32() { return static_cast<std::uint32_t>(varint<252>()); }
    std::uint64_t varint_u64() { return static_cast<std::uint64_t>(varint<253>()); }
    u128 varint_u128() { return varint<254>(); }
    // A text; its length is checked against the bytes left before anything is allocated.
    std::string text();
    // A variant index below `count`, else "variant index 0 <= i < {count}" (and 0 is returned).
    std::uint32_t variant_index(std::uint32_t count) {
        const std::uint32_t i = varint_u32();
        if (i >= count) return fail_variant(count), 0;
        return i;
    }
    // An enumeration with `Count` variants.
    template <class E, std::uint32_t Count>
    E enumeration() {
        return static_cast<E>(variant_index(Count));
    }

    // True once any read failed.
    bool failed() const { return failed_; }
    // The first failure; only when failed().
    DecodeError take_error() { return std::move(error_); }
    // Bytes not yet read (0 after a failure).
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }

private:
    template <class U>
    U get_le() {
        if (remaining() < sizeof(U)) return fail_end(), U{0};
        U v;
        std::memcpy(&v, p_, sizeof(U));
        p_ += sizeof(U);
        if constexpr (std::endian::native == std::endian::big) {
            U r = 0;
            for (std::size_t i = 0; i < sizeof(U); ++i) r = (r << 8) | ((v >> (8 * i)) & 0xFF);
            v = r;
        }
        return v;
    }

    // MaxMarker: the widest marker the target type allows.
    template <int MaxMarker>
    u128 varint() {
        if (p_ == end_) return fail_end(), 0;
        const std::uint8_t b = *p_++;
        if (b <= 250) return b;
        if (b > MaxMarker) return fail_marker(b, MaxMarker), 0;
        switch (b) {
            case 251:
                return get_le<std::uint16_t>();
            case 252:
                return get_le<std::uint32_t>();
            case 253:
                return get_le<std::uint64_t>();
            default: {
                const u128 lo = get_le<std::uint64_t>();
                const u128 hi = get_le<std::uint64_t>();
                return failed_ ? 0 : (lo | (hi << 64));
            }
        }
    }

    void fail(DecodeErrorKind kind, std::string message);
    void fail_end();
    void fail_bool(std::uint8_t b);
    void fail_marker(std::uint8_t b, int max_marker);
    void fail_variant(std::uint32_t count);

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool failed_ = false;
    DecodeError error_;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values > U+10FFFF).
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

}  // namespace packets
