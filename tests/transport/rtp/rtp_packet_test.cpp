/*
 * Pins the byte layout of RTP packets and their header extension, and the limits at which building
 * or parsing refuses. The layout cases pair a struct with hex text: the struct is built and
 * compared with the bytes from FromHex, then the bytes are parsed and compared with the struct. A
 * refused build returns 0, and malformed extension elements parse as absent.
 */
#include "transport/packets.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

TEST(RtpPacket, IsWrittenAndReadInNetworkOrder)
{
    const RtpHeaderInfo info{0x01020304, 0x0A0B0C0D, {0xC1C2C3C4}, 1, true, 98, 0xFFFE};
    const ByteVector bytes = BuildPacket(info, {.rotation = 3}, FromHex("AABB"));
    // 91 is version 2 with the extension bit and one CSRC, E2 the marker bit over type 98.
    // Rotation 3 sits in the top two bits of C0, and two zero bytes fill the word.
    EXPECT_EQ(bytes, FromHex("91 E2 FFFE 01020304 0A0B0C0D C1C2C3C4 BEDE0001 50C00000 AABB"));

    const std::optional<RtpPacket> packet = RtpParsePacket(bytes);
    ASSERT_TRUE(packet);
    EXPECT_EQ(std::tuple(packet->marker, packet->pt, packet->seq, packet->timestamp, packet->ssrc),
              std::tuple(true, info.pt, info.seq, info.timestamp, info.ssrc));
    EXPECT_EQ(Copy(packet->extension), FromHex("BEDE0001 50C00000"));
    EXPECT_EQ(Copy(packet->payload), FromHex("AABB"));
}

TEST(RtpPacket, BuildRefusesWhatDoesNotFit)
{
    // The fill of EE shows that a refused build leaves the buffer untouched: 12 header bytes and 1
    // of payload do not fit in 12.
    ByteVector out(12, 0xEE);
    EXPECT_EQ(CRtpPacketHelper::Build({}, {}, FromHex("01"), out), 0u);
    EXPECT_EQ(out, ByteVector(12, 0xEE));
    EXPECT_EQ(CRtpPacketHelper::Build({}, {}, {}, out), 12u);
    EXPECT_EQ(out[0], 0x80);
    // The CSRC count has four bits, so 15 is the most it can hold.
    EXPECT_EQ(CRtpPacketHelper::GetSize({.csrc_count = 16}, 0, 0), 0u);
}

TEST(RtpPacket, PaddingIsNoPayload)
{
    // The last byte, 3, counts itself, so of the four bytes after the header one is payload.
    const ByteVector bytes = FromHex("A0 62 0001 00000002 00000003 AA 000003");
    EXPECT_EQ(Copy(RtpParsePacket(bytes).value().payload), FromHex("AA"));
}

TEST(RtpPacket, MalformedPacketsFailTheCheck)
{
    for (const char* szHex : {
             "",
             "80 62 0001 00000002 000000",                   // short
             "40 62 0001 00000002 00000003",                 // version 1
             "82 62 0001 00000002 00000003 00000004",        // a CSRC missing
             "90 62 0001 00000002 00000003 BEDE00",          // the extension's first word cut
             "90 62 0001 00000002 00000003 BEDE0002 500000", // its words cut
             "A0 62 0001 00000002 00000003 0003",            // padding reaching into the header
         })
        EXPECT_FALSE(RtpCheckPacket(FromHex(szHex))) << szHex;
}

TEST(RtpHeaderExtension, ElementsHaveTheirWireLayout)
{
    // Packed into one byte as 1 101 1 0 10, the DA in the rows below: protect, level 5, FEC start,
    // no FEC end, method 2.
    const LayerProtection protection{true, 5, true, false, 2};
    const struct
    {
        RtpElements elements;
        const char* szHex;
    } kCases[] = {
        {{}, "BEDE0000"},
        {{.priorities = PriorityElement{}}, "BEDE0001 1000 0000"},
        {{.priorities = PriorityElement{2, {10, 11}}, .fecClass = 5}, "BEDE0002 112AB0 2050 000000"},
        {{.priorities = PriorityElement{15, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}},
         "BEDE0003 17F123456789ABCDEF 000000"},
        {{.video = VideoLayerElement{protection, true, false, true, false, true, 6, 0x1234, 0x5678}},
         "BEDE0002 35 DA AE 1234 5678 00"},
        {{.video = VideoLayerElement{{false, 2, false, true, 1}, false, true, false, true, false, 1}, .rotation = 1},
         "BEDE0003 35 25 51 0000 0000 5040 000000"},
        {{.sharing = SharingLayerElement{protection, true, false, true, false, 2, 1, 1, 2, 3},
          .logicalSize = LogicalSizeElement{1920, 1080}},
         "BEDE0004 47 DA A9 0001 0002 0003 63 0780 0438 0000"},
    };
    for (const auto& [elements, szHex] : kCases) {
        // Bytes that Build left unwritten, padding among them, would show as EE.
        ByteVector block(kRtpMaxExtensionSize, 0xEE);
        block.resize(RtpHdrExt_Build(elements, block));
        EXPECT_EQ(block, FromHex(szHex));
        EXPECT_EQ(RtpHdrExt_GetSize(elements), block.size());
        EXPECT_TRUE(RtpHdrExt_Parse(FromHex(szHex)) == elements) << szHex;
    }
}

TEST(RtpHeaderExtension, BuildRefusesFieldsOutOfRangeAndTooLittleRoom)
{
    ByteVector block(kRtpMaxExtensionSize);
    // Each row is one past what its bits can hold: 16 for four bits, 8 for three, 4 for two.
    for (const RtpElements& elements : {
             RtpElements{.priorities = PriorityElement{16}},
             RtpElements{.priorities = PriorityElement{1, {16}}},
             RtpElements{.video = VideoLayerElement{.spatial_id = 8}},
             RtpElements{.video = VideoLayerElement{{.protect_level = 8}}},
             RtpElements{.sharing = SharingLayerElement{{.bs_enc_method = 4}}},
             RtpElements{.sharing = SharingLayerElement{.temporal_id = 4}},
         })
        EXPECT_EQ(RtpHdrExt_Build(elements, block), 0u);

    // Elements of 9, 2, 7, 9, 2 and 5 bytes make 34, padded to 36, and the 4-byte block header
    // gives 40. The zeros are values that are present, not missing elements.
    const RtpElements everything{PriorityElement{15},   0, VideoLayerElement{},
                                 SharingLayerElement{}, 0, LogicalSizeElement{}};
    EXPECT_EQ(RtpHdrExt_Build(everything, block), kRtpMaxExtensionSize);
    EXPECT_EQ(RtpHdrExt_Build(everything, std::span(block).subspan(1)), 0u);
}

TEST(RtpHeaderExtension, TheFirstElementOfAnIdIsFoundAcrossPadding)
{
    // The zero bytes between elements are skipped. Of the two elements with id 5 the first wins,
    // and its leading id byte is part of the result.
    const ByteVector block = FromHex("BEDE0002 00 2010 00 5040 5080");
    EXPECT_EQ(Copy(RtpHdrExt_FindElement(block, 5)), FromHex("5040"));
    EXPECT_TRUE(RtpHdrExt_FindElement(block, 3).empty());
}

TEST(RtpHeaderExtension, MalformedElementsCountAsAbsent)
{
    for (const char* szHex : {
             "BEDE0001 35 000000",          // runs past the block
             "BEDE0001 7F 00 5040",         // hidden inside one that does
             "BEDE0002 34 0000000000 0000", // element 3 too short
             "BEDE0001 10 F0 0000",         // fifteen priorities in one byte
             "BEDE0001 62 000000",          // element 6 too short
             "10000001 5040 0000",          // another profile
             "BEDE0002 5040 0000",          // a wrong length
         })
        EXPECT_TRUE(RtpHdrExt_Parse(FromHex(szHex)) == RtpElements{}) << szHex;
}

} // namespace
} // namespace vantu
