/*
 * Fixes the byte layout of client packets and checks that decode undoes encode. A packet is its
 * variant index in one byte, followed by its fields in order, with no padding and no overall
 * length. The index is the variant's position in ClientPackets, so reordering the variants changes
 * the wire format. Fixed byte strings pin the encoder, the shared samples cover the round trip,
 * and the last test feeds the decoder indices that are out of range.
 */
#include "packets/client_packets.hpp"

#include <gtest/gtest.h>

#include "hex.hpp"
#include "samples.hpp"

namespace packets::client_packets {
namespace {

using model::faction::Faction;
using model::ship::ShipType;
using packets::testing::hex;
using packets::testing::to_hex;

TEST(ClientPacketsEncoding, MatchesTheWireFormatByteForByte) {
    struct Case {
        ClientPackets packet;
        const char* bytes;
    };
    // SpatialForce shows the layout: 16 is index 22, then come the two floats, 1.0 as 00 00 80 3F
    // and 2.0 as 00 00 00 40, low byte first, and 01 is the index of Pressure. In Message, 02 is
    // the text's length, 67 67 are its letters and 05 is Faction::Unknown.
    const Case cases[] = {
        {Ping{2.0}, "00 00 00 00 00 00 00 00 40"},
        {Login{"ann", "", ClientVersion{}}, "06 03 61 6E 6E 00 00 02 00"},
        {SetSpeed{4.0f}, "0D 00 00 80 40"},
        {SpatialForce{{1.0f, 2.0f}, SpatialForceKind::Pressure}, "16 00 00 80 3F 00 00 00 40 01"},
        {JoinTeam{Faction::Team3}, "02 02"},
        {Refit{ShipType::Starbase}, "09 05"},
        {Shields{}, "15"},
        {Message{"gg", Faction::Unknown}, "07 02 67 67 05"},
        {SetDirection{90.0f}, "0C 00 00 B4 42"},
        {FirePhaser{{-1.0f, 0.5f}}, "0E 00 00 80 BF 00 00 00 3F"},
        {FireTorpedo{1.0f}, "0F 00 00 80 3F"},
        {FireAtPosition{{0.0f, 1.0f}}, "10 00 00 00 00 00 00 80 3F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(to_hex(encode(c.packet)), c.bytes);
    }
}

TEST(ClientPacketsEncoding, VariantsWithoutPayloadAreTheirIndexAlone) {
    const ClientPackets units[] = {CommandB{},       Detonate{}, CommandD{},  CommandShiftD{},
                                   Orbit{},          Repair{},   Command11{}, CommandArrowDown{},
                                   CommandArrowUp{}, Cloak{},    Command20{}, Shields{}};
    // Runs parallel to units. The gaps belong to variants with a payload, such as 2 for JoinTeam
    // and 9 for Refit.
    const std::uint8_t indices[] = {1, 3, 4, 5, 8, 10, 11, 17, 18, 19, 20, 21};
    for (std::size_t i = 0; i < std::size(units); ++i) {
        EXPECT_EQ(encode(units[i]), Bytes{indices[i]});
    }
}

TEST(ClientVersion, IsZeroTwoZero) {
    EXPECT_EQ(ClientVersion{}, (ClientVersion{0, 2, 0}));
    EXPECT_EQ(to_hex(encode(Login{"", "", {}})), "06 00 00 00 02 00");
    EXPECT_EQ(debug_string(ClientVersion{}), "ClientVersion(0, 2, 0)");
    EXPECT_EQ(debug_string(ClientVersion{10, 0, 255}), "ClientVersion(10, 0, 255)");
}

TEST(ClientPacketsRoundTrip, EveryVariantDecodesToTheSameValue) {
    // Records which variants the samples cover, so a variant added without a sample fails at the
    // end of the test.
    std::vector<bool> seen(variant_count, false);
    for (const ClientPackets& sample : packets::testing::client_samples()) {
        seen[sample.index()] = true;
        const Bytes bytes = encode(sample);
        SCOPED_TRACE(to_hex(bytes));
        auto decoded = decode(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error().message;
        EXPECT_EQ(decoded.value(), sample);
        // Every proper prefix must fail, including the empty one at n = 0. No packet may decode
        // from incomplete bytes, so a missing tail is not filled in with defaults.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            EXPECT_FALSE(decode(std::span(bytes.data(), n)).ok()) << "prefix of " << n;
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "variant " << i;
}

TEST(ClientPacketsDecoding, RejectsOutOfRangeIndices) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    // Each index is the first one past its range: 0x17 is 23, while the last packet is 22. In the
    // nested cases the message gives the inner enumeration's count, not 23. In the last row the
    // two floats decode well and the kind that follows is refused.
    const Case cases[] = {
        {"17", "variant index 0 <= i < 23"},
        {"02 06", "variant index 0 <= i < 6"},
        {"09 06", "variant index 0 <= i < 6"},
        {"16 00 00 80 3F 00 00 00 40 02", "variant index 0 <= i < 2"},
    };
    for (const Case& c : cases) {
        auto decoded = decode(hex(c.bytes));
        ASSERT_FALSE(decoded.ok()) << c.bytes;
        EXPECT_EQ(decoded.error().message, c.message);
    }
}

}  // namespace
}  // namespace packets::client_packets
