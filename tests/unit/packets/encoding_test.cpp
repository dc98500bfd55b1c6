#include "packets/encoding.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "hex.hpp"

namespace packets {
namespace {

using testing::hex;
using testing::to_hex;

// Gives f a fresh Writer and returns what it appended. The Writer puts its bytes into out, which
// is why out is declared first.
template <class F>
Bytes written(F&& f) {
    Bytes out;
    Writer w(out);
    f(w);
    return out;
}

TEST(VarintWrite, UsesTheShortestFormAtEveryBoundary) {
    struct Case {
        u128 value;
        const char* bytes;
    };
    const u128 two64 = u128{1} << 64;
    const Case cases[] = {
        {0, "00"},
        {250, "FA"},
        {251, "FB FB 00"},
        {1000, "FB E8 03"},
        {65535, "FB FF FF"},
        {65536, "FC 00 00 01 00"},
        {4294967295u, "FC FF FF FF FF"},
        {4294967296ull, "FD 00 00 00 00 01 00 00 00"},
        {two64 - 1, "FD FF FF FF FF FF FF FF FF"},
        {two64, "FE 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00"},
        {~u128{0}, "FE FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_hex(written([&](Writer& w) { w.varint_u128(c.value); })), c.bytes);
        if (c.value <= ~std::uint64_t{0}) {
            EXPECT_EQ(to_hex(written([&](Writer& w) { w.varint_u64(static_cast<std::uint64_t>(c.value)); })), c.bytes);
        }
    }
    EXPECT_EQ(to_hex(written([](Writer& w) { w.varint_u16(251); })), "FB FB 00");
    EXPECT_EQ(to_hex(written([](Writer& w) { w.varint_u32(65536); })), "FC 00 00 01 00");
}

// Reads one varint of the given width from `bytes`; nullopt-like result through the reader.
struct VarintRead {
    int width;
    // Holds a decoded number only while failed is false.
    u128 value;
    bool failed;
    DecodeError error;
};

// Widths other than 16, 32 and 64 are read as 128 bits. The error is taken from the reader only
// after a failure; a good read carries a default DecodeError.
VarintRead read_varint(int width, const Bytes& bytes) {
    Reader r(bytes);
    u128 v = 0;
    switch (width) {
        case 16:
            v = r.varint_u16();
            break;
        case 32:
            v = r.varint_u32();
            break;
        case 64:
            v = r.varint_u64();
            break;
        default:
            v = r.varint_u128();
            break;
    }
    const bool failed = r.failed();
    return {width, v, failed, failed ? r.take_error() : DecodeError{}};
}

TEST(VarintRead, AcceptsMarkersUpToTheTargetWidthAndRejectsWiderOnes) {
    struct Case {
        int width;
        const char* bytes;
        bool ok;
        // 64 bits are enough here because the 128-bit rows hold small numbers; the next test
        // covers the upper half.
        std::uint64_t value;  // when ok
    };
    // The marker decides, not the value: at width 16, FC 05 00 00 00 is refused although 5 would
    // fit, while FB 05 00 is fine although one byte would do. Truncation is a different error, so
    // the refused wide rows carry their complete payload.
    const Case cases[] = {
        {16, "05", true, 5},
        {16, "FA", true, 250},
        {16, "FB 05 00", true, 5},  // wider than needed but not wider than u16
        {16, "FB FF FF", true, 65535},
        {16, "FC 05 00 00 00", false, 0},
        {16, "FD 05 00 00 00 00 00 00 00", false, 0},
        {16, "FE 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, 0},
        {16, "FF", false, 0},
        {32, "FB 05 00", true, 5},
        {32, "FC 05 00 00 00", true, 5},
        {32, "FC FF FF FF FF", true, 4294967295u},
        {32, "FD 05 00 00 00 00 00 00 00", false, 0},
        {32, "FE 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, 0},
        {32, "FF 00 00", false, 0},
        {64, "FD 05 00 00 00 00 00 00 00", true, 5},
        {64, "FD FF FF FF FF FF FF FF FF", true, ~std::uint64_t{0}},
        {64, "FE 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false, 0},
        {64, "FF", false, 0},
        {128, "FE 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", true, 5},
        {128, "FB E8 03", true, 1000},
        {128, "FF", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("u") + std::to_string(c.width) + " " + c.bytes);
        const VarintRead r = read_varint(c.width, hex(c.bytes));
        EXPECT_EQ(!r.failed, c.ok);
        if (c.ok) {
            EXPECT_TRUE(r.value == c.value);
        } else {
            EXPECT_EQ(r.error.kind, DecodeErrorKind::InvalidVarintMarker);
        }
    }
}

TEST(VarintRead, U128ReadsAllSixteenBytes) {
    const VarintRead r = read_varint(128, hex("FE 01 00 00 00 00 00 00 00 02 00 00 00 00 00 00 80"));
    ASSERT_FALSE(r.failed);
    EXPECT_TRUE(r.value == ((u128{0x8000000000000002ull} << 64) | 1));
}

TEST(VarintRead, TruncatedValuesAreUnexpectedEnd) {
    struct Case {
        int width;
        const char* bytes;
    };
    // The markers are acceptable for their widths, but the payload is short: FC promises four
    // bytes and three follow. The last row stops after the lower eight of sixteen bytes.
    const Case cases[] = {
        {16, ""},
        {16, "FB 05"},
        {32, "FC 05 00 00"},
        {64, "FD 05 00 00 00 00 00 00"},
        {128, "FE 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {128, "FE 05 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const VarintRead r = read_varint(c.width, hex(c.bytes));
        ASSERT_TRUE(r.failed);
        EXPECT_EQ(r.error.kind, DecodeErrorKind::UnexpectedEnd);
    }
}

TEST(Scalars, U8IsRawAndFloatsAreLittleEndianIeee) {
    EXPECT_EQ(to_hex(written([](Writer& w) { w.u8(255); })), "FF");
    // 1.5 is 0x3FF8000000000000 as a double, so F8 3F come last.
    EXPECT_EQ(to_hex(written([](Writer& w) { w.f64(1.5); })), "00 00 00 00 00 00 F8 3F");
    EXPECT_EQ(to_hex(written([](Writer& w) { w.f32(4.0f); })), "00 00 80 40");
    EXPECT_EQ(to_hex(written([](Writer& w) { w.boolean(true), w.boolean(false); })), "01 00");

    // 1 + 4 + 8 = 13 bytes, read back in the order of the fields. Nothing remaining shows that
    // each read took exactly its own width.
    const Bytes bytes = hex("FF 00 00 80 40 00 00 00 00 00 00 F8 3F");
    Reader r(bytes);
    EXPECT_EQ(r.u8(), 255);
    EXPECT_EQ(r.f32(), 4.0f);
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(Scalars, BoolAcceptsOnlyZeroAndOne) {
    for (const auto& [bytes, ok, value] : {std::tuple{"00", true, false}, std::tuple{"01", true, true},
                                           std::tuple{"02", false, false}, std::tuple{"FF", false, false}}) {
        SCOPED_TRACE(bytes);
        const Bytes b = hex(bytes);
        Reader r(b);
        EXPECT_EQ(r.boolean(), value);
        EXPECT_EQ(r.failed(), !ok);
        if (!ok) {
            EXPECT_EQ(r.take_error().kind, DecodeErrorKind::InvalidBool);
        }
    }
}

TEST(Text, IsByteLengthThenUtf8) {
    EXPECT_EQ(to_hex(written([](Writer& w) { w.text("ab"); })), "02 61 62");
    EXPECT_EQ(to_hex(written([](Writer& w) { w.text(""); })), "00");
    const std::string long_text(300, 'x');
    const Bytes encoded = written([&](Writer& w) { w.text(long_text); });
    // The length prefix is itself a varint: 300 is 0x012C, too large for one byte, so it becomes
    // FB 2C 01.
    EXPECT_EQ(to_hex(Bytes(encoded.begin(), encoded.begin() + 3)), "FB 2C 01");
    Reader r(encoded);
    EXPECT_EQ(r.text(), long_text);
    EXPECT_FALSE(r.failed());
}

TEST(Text, LengthPastTheEndIsRejectedFromTheLengthAlone) {
    // 1000000 announced, 10 left; and the largest u64 length (never reserved).
    for (const char* bytes :
         {"FC 40 42 0F 00 61 61 61 61 61 61 61 61 61 61", "FD FF FF FF FF FF FF FF FF 61", "03 61 62"}) {
        SCOPED_TRACE(bytes);
        const Bytes b = hex(bytes);
        Reader r(b);
        EXPECT_EQ(r.text(), "");
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.take_error().kind, DecodeErrorKind::UnexpectedEnd);
    }
}

TEST(Text, ValidatesUtf8) {
    struct Case {
        const char* bytes;  // the text's bytes, without the length
        bool valid;
    };
    const Case cases[] = {
        {"C3 A9", true},                                    // é
        {"E2 82 AC", true},                                 // €
        {"F0 90 8D 88", true},                              // U+10348
        {"F4 8F BF BF", true},                              // U+10FFFF
        {"61 62 63 64 65 66 67 68 69 6A C3 A9", true},      // ASCII run then a pair
        {"80", false},                                      // lone continuation
        {"C0 80", false},                                   // overlong NUL
        {"C1 BF", false},                                   // overlong
        {"E0 80 AF", false},                                // overlong three-byte
        {"ED A0 80", false},                                // surrogate
        {"F0 80 80 AF", false},                             // overlong four-byte
        {"F4 90 80 80", false},                             // above U+10FFFF
        {"F5 80 80 80", false},                             // invalid lead
        {"E2 82", false},                                   // truncated sequence
        {"61 62 63 64 65 66 67 68 69 6A E2 28 A1", false},  // bad continuation after ASCII
        {"FF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes text = hex(c.bytes);
        EXPECT_EQ(is_valid_utf8(text), c.valid);
        Bytes message = written([&](Writer& w) { w.varint_u64(text.size()); });
        message.insert(message.end(), text.begin(), text.end());
        Reader r(message);
        const std::string decoded = r.text();
        EXPECT_EQ(r.failed(), !c.valid);
        if (c.valid) {
            EXPECT_EQ(decoded, std::string(text.begin(), text.end()));
        } else {
            EXPECT_EQ(r.take_error(), (DecodeError{DecodeErrorKind::InvalidUtf8, "text is not valid UTF-8"}));
        }
    }
}

TEST(VariantIndex, RejectsIndicesAtOrAboveTheCountWithTheRangeText) {
    const Bytes ok = hex("FB 05 00");  // a long form within range is accepted
    Reader r1(ok);
    EXPECT_EQ(r1.variant_index(6), 5u);
    EXPECT_FALSE(r1.failed());

    const Bytes bad = hex("06");
    Reader r2(bad);
    EXPECT_EQ(r2.variant_index(6), 0u);
    ASSERT_TRUE(r2.failed());
    EXPECT_EQ(r2.take_error(), (DecodeError{DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 6"}));
}

// The byte 02 is no valid bool, so the first read fails and the three bytes behind it are given
// up: u8 returns 0, not 5, and remaining drops to 0. The later read must not replace InvalidBool
// with UnexpectedEnd. A decoder can thus read several fields in a row and check for failure once
// at the end.
TEST(Reader, KeepsTheFirstFailureAndAbandonsTheRest) {
    const Bytes bytes = hex("02 05 06 07");
    Reader r(bytes);
    EXPECT_FALSE(r.boolean());
    EXPECT_EQ(r.u8(), 0);  // nothing more is read after a failure
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.take_error().kind, DecodeErrorKind::InvalidBool);
}

}  // namespace
}  // namespace packets
