#include "packets/server_packets.hpp"

#include <gtest/gtest.h>

#include <string>

#include "hex.hpp"
#include "samples.hpp"

namespace packets::server_packets {
namespace {

using model::faction::Faction;
using model::ship::ShipType;
using packets::testing::hex;
using packets::testing::to_hex;

TEST(ServerPacketsEncoding, MatchesTheWireFormatByteForByte) {
    struct Case {
        ServerPackets packet;
        const char* bytes;
    };
    const Case cases[] = {
        {Pong{1.5}, "00 00 00 00 00 00 00 F8 3F"},
        {Player{7, {7, "ab", Faction::Team2}, 300, 0}, "03 07 07 02 61 62 01 FB 2C 01 00"},
        {Metadata{{0, 2, 1}, 64, 1000, {100000, 7}}, "01 00 02 01 40 FB E8 03 FC A0 86 01 00 07"},
        {Metadata{{0, 2, 1}, 0, 250, {0, 0}}, "01 00 02 01 00 FA 00 00"},
        {Message{"hi", Faction::Neutral}, "02 02 68 69 04"},
        {Planet{300, {1.0f, -2.0f}, 0x09, Faction::Team4, 12, "X"},
         "04 FB 2C 01 00 00 80 3F 00 00 00 C0 09 03 0C 01 58"},
        {HiddenShip{1, 2, ShipType::Cruiser, {0x0302}, 1.0f, 3}, "07 01 02 03 FB 02 03 00 00 80 3F 03"},
        {Phaser{5, 1000, {0.0f, 1.0f}, 6}, "08 05 FB E8 03 00 00 00 00 00 00 80 3F 06"},
        {SpatialForceBeam{5, 10, {0.0f, 0.0f}, 6, SpatialForceKind::Pressure},
         "09 05 0A 00 00 00 00 00 00 00 00 06 01"},
        {Torpedo{1, 2, model::torpedo::TorpedoStatus::Detonated, Faction::Team3, 4, {0.0f, 0.0f}, 90.0f, 2.0f, true},
         "0A 01 02 02 02 04 00 00 00 00 00 00 00 00 00 00 B4 42 00 00 00 40 01"},
        {ServerVersion{1, 2, 3}, "0B 01 02 03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(to_hex(encode(c.packet)), c.bytes);
        auto decoded = decode(hex(c.bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value(), c.packet);
    }
}

TEST(ServerPacketsEncoding, OwnShipCarriesAllTwentyOneFieldsInOrder) {
    // The integers from 10 to 21 are all different, so two swapped fields would change the bytes.
    // The five zero floats before 10 give the run of twenty 00 bytes, and the one after it gives
    // four more.
    const OwnShip ship{1,
                       2,
                       ShipType::Assault,
                       {0x0004},
                       {0.0f, 0.0f},
                       0.0f,
                       0.0f,
                       0.0f,
                       10,
                       0.0f,
                       11,
                       12,
                       13,
                       14,
                       15,
                       16,
                       17,
                       18,
                       19,
                       20,
                       21};
    EXPECT_EQ(to_hex(encode(ship)),
              "05 01 02 02 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 0A "
              "00 00 00 00 0B 0C 0D 0E 0F 10 11 12 13 14 15");
}

TEST(ServerPacketsDecoding, RejectsEveryInvalidMessage) {
    struct Case {
        const char* name;
        const char* bytes;
        DecodeErrorKind kind;
        const char* message;  // checked when not null
    };
    const Case cases[] = {
        {"empty", "", DecodeErrorKind::UnexpectedEnd, nullptr},
        {"index 12", "0C", DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 12"},
        {"index 12 in long form", "FB 0C 00", DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 12"},
        {"index marker 255", "FF", DecodeErrorKind::InvalidVarintMarker, nullptr},
        {"index with u64 marker", "FD 00 00 00 00 00 00 00 00", DecodeErrorKind::InvalidVarintMarker, nullptr},
        {"own ship class 6", "05 01 02 06", DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 6"},
        {"message faction 6", "02 00 06", DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 6"},
        {"torpedo status 4", "0A 01 02 04 00 04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
         DecodeErrorKind::InvalidVariantIndex, "variant index 0 <= i < 4"},
        {"beam kind 2", "09 05 0A 00 00 00 00 00 00 00 00 06 02", DecodeErrorKind::InvalidVariantIndex,
         "variant index 0 <= i < 2"},
        {"torpedo is_plasma 2", "0A 01 02 02 02 04 00 00 00 00 00 00 00 00 00 00 B4 42 00 00 00 40 02",
         DecodeErrorKind::InvalidBool, nullptr},
        {"text of 1000000 bytes with 10 left", "02 FC 40 42 0F 00 61 61 61 61 61 61 61 61 61 61",
         DecodeErrorKind::UnexpectedEnd, nullptr},
        {"name not UTF-8", "03 07 07 02 C0 80 01 00 00", DecodeErrorKind::InvalidUtf8, nullptr},
        {"status u16 in four bytes", "07 01 02 03 FC 02 03 00 00 00 00 80 3F 03", DecodeErrorKind::InvalidVarintMarker,
         nullptr},
        {"lifetime with u128 marker",
         "08 05 FE 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
         "06",
         DecodeErrorKind::InvalidVarintMarker, nullptr},
        {"metadata tick count marker 255", "01 00 02 01 40 FF", DecodeErrorKind::InvalidVarintMarker, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode(hex(c.bytes));
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, c.kind) << decoded.error().message;
        if (c.message) {
            EXPECT_EQ(decoded.error().message, c.message);
        }
    }
}

TEST(ServerPacketsDecoding, AcceptsAWiderMarkerThatFitsTheTarget) {
    // shipstatus (u16) in the two-byte form, ids (u32) in the four-byte form, lifetime (u64) in
    // the eight-byte form, all holding small values.
    auto hidden = decode(hex("07 FC 01 00 00 00 02 03 FB 02 03 00 00 80 3F 03"));
    ASSERT_TRUE(hidden.ok()) << hidden.error().message;
    EXPECT_EQ(hidden.value(), ServerPackets(HiddenShip{1, 2, ShipType::Cruiser, {0x0302}, 1.0f, 3}));

    auto phaser = decode(hex("08 05 FD 0A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 06"));
    ASSERT_TRUE(phaser.ok()) << phaser.error().message;
    EXPECT_EQ(phaser.value(), ServerPackets(Phaser{5, 10, {0.0f, 0.0f}, 6}));
}

TEST(ServerPacketsDecoding, IgnoresBytesAfterACompleteValue) {
    // FF is an invalid marker, so success also shows that the decoder never looks at the tail.
    auto decoded = decode(hex("0B 01 02 03 FF FF 00"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded.value(), ServerPackets(ServerVersion{1, 2, 3}));
}

TEST(ServerPacketsDecoding, EveryTruncationOfAValidMessageIsRejected) {
    for (const ServerPackets& sample : packets::testing::server_samples()) {
        // The loop stops one short of the full length, so the complete message is not among the
        // prefixes.
        const Bytes bytes = encode(sample);
        SCOPED_TRACE(to_hex(bytes));
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            auto decoded = decode(std::span(bytes.data(), n));
            ASSERT_FALSE(decoded.ok()) << "prefix of " << n << " bytes";
            // This holds even when the cut falls inside a multi-byte character of a name: the
            // missing bytes must be reported before the text is checked as UTF-8.
            EXPECT_EQ(decoded.error().kind, DecodeErrorKind::UnexpectedEnd);
        }
    }
}

TEST(ServerPacketsRoundTrip, EveryVariantDecodesToTheSameValue) {
    // Tracks which variants the samples cover, so a variant added without a sample fails at the
    // end of this test.
    std::vector<bool> seen(variant_count, false);
    for (const ServerPackets& sample : packets::testing::server_samples()) {
        seen[sample.index()] = true;
        const Bytes bytes = encode(sample);
        SCOPED_TRACE(to_hex(bytes));
        // With twelve variants the index stays below 251 and is a single byte.
        EXPECT_EQ(bytes[0], sample.index());
        auto decoded = decode(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value(), sample);
        // Catches what value equality can't: -0.0 equals 0.0, but their bytes differ in the sign
        // bit.
        EXPECT_EQ(encode(decoded.value()), bytes);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "variant " << i;
}

TEST(ServerPacketsRoundTrip, NonFiniteFloatsKeepTheirBits) {
    const Bytes bytes = hex("06 01 02 00 00 00 00 C0 7F 00 00 80 FF 01 00 80 7F 00 00 00 00 00 00 00 00 00 00");
    auto decoded = decode(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    EXPECT_TRUE(std::isnan(std::get<OtherShip>(decoded.value()).position.x));
    EXPECT_EQ(encode(decoded.value()), bytes);
}

TEST(ServerPacketsEncoding, EncodeIntoAppends) {
    // The byte already in the buffer must survive in front, which lets a caller collect several
    // messages in one buffer.
    Bytes out{0xAA};
    encode_into(ServerVersion{0, 2, 0}, out);
    EXPECT_EQ(to_hex(out), "AA 0B 00 02 00");
}

}  // namespace
}  // namespace packets::server_packets
