/*
 * Decodes cursor messages given as hex text and checks the cursor that results. A decoder keeps
 * the last good shape, and a move message supplies only a position, so the order of messages
 * within a test matters. The two dialects number their shape and move messages differently, and
 * malformed input must leave the kept shape as it was.
 */
#include "receive/decode/cursor_decoder.h"

#include "support/trace_log.h"
#include "transport/packets.h"

#include <gtest/gtest.h>

namespace vantu::test {
namespace {

// Plain; position (1, -2); id 5; hot spot (3, 4); the geometry and the two runs follow.
const std::string kShapeHead = "00 00 00000001 FFFFFFFE 00000005 00000003 00000004";
// Width 1, height 1, 4 bytes a row, one plane and 32 bits a pixel, followed by the AND and the XOR
// bits, each with its length in front.
const std::string kOnePixel = "00000001 00000001 00000004 01 20  00000004 80000000  00000004 11223344";

TEST(CursorDecoderTest, PositionsUseTheLastShapeOrAnArrow)
{
    CCursorDecoder decoder(kSharingDataCursor);
    // Asks for shape 7, which never arrives; the id does not keep the decoder from using the shape
    // it has.
    const ByteVector move = FromHex("00 01 00000009 00000008 00000007");

    std::optional<ASCursor> cursor = decoder.Decode(move);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->ulId, 0xFFFFFFFF);
    EXPECT_EQ(cursor->logicalSize, (ASSize{32, 32}));
    EXPECT_TRUE(CoversItsGeometry(cursor->info));
    // At 32 pixels a row takes 4 bytes, so this reads AND rows 17 to 19. FC3F clears four pixels,
    // and 0180 in the XOR bits turns the middle two white, leaving a black edge on either side.
    EXPECT_EQ(Copy({cursor->info.pAndBits + 17 * 4, 12}), FromHex("FC3FFFFF FC3FFFFF FFFFFFFF"));
    EXPECT_EQ(Copy({cursor->info.pXorBits + 16 * 4, 12}), FromHex("01800000 01800000 00000000"));

    cursor = decoder.Decode(FromHex(kShapeHead + kOnePixel));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->position, (ASPoint{1, -2}));

    cursor = decoder.Decode(move);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->ulId, 5U);
    EXPECT_EQ(cursor->position, (ASPoint{9, 8}));
    EXPECT_EQ(cursor->info.nHotSpotY, 4);
    EXPECT_EQ(Copy({cursor->info.pXorBits, cursor->info.ulXorBitsLen}), FromHex("11223344"));
}

// Here 02 carries a shape and 03 a move, and the message type 00 of the first dialect is refused.
// The logical size stands between id and hot spot, and later moves repeat it.
TEST(CursorDecoderTest, TheSecondDialectKeepsALogicalSizeWithTheShape)
{
    CCursorDecoder decoder(kSharingVideoCursor);
    EXPECT_FALSE(decoder.Decode(FromHex(kShapeHead + kOnePixel)));
    ASSERT_TRUE(
        decoder.Decode(FromHex("00 02 00000001 00000002 00000005 00000030 00000040 00000003 00000004" + kOnePixel)));
    EXPECT_EQ(decoder.Decode(FromHex("00 03 00000009 00000008 00000005"))->logicalSize, (ASSize{0x30, 0x40}));
}

TEST(CursorDecoderTest, ABadMessageLeavesTheOldShape)
{
    const std::string kOtherHead = "00 00 00000000 00000000 00000006 00000000 00000000";
    const char* const kNotCovered = "the bits do not cover the shape";
    // Lengths leave out the leading flag byte: a head is 1 + 5 * 4 = 21 bytes, and geometry with
    // two empty runs brings it to 43. A run length of FFFFFFF0 would wrap a 32-bit sum, and so
    // would height 40000001 times 4 bytes, which comes to 4 again.
    const std::pair<std::string, const char*> cases[] = {
        {"", "ulEncodedBitsLen < sizeof(uint8_t)"},
        {"02 01", "flag8 unknown! flag8 = 2."},
        {"01 FF", "huffman_decode_memory failed! bufinlen = 1."},
        {"00", "NULL == pbStreamedBits"},
        {"00 03 00000009 00000008 00000007", "unknown adt! 3."},
        {"00 01 00000009 00000008 000000", "ulStreamedBitsLen(12) < 13."},
        {kOtherHead, "ulStreamedBitsLen(21) < 43."},
        {kOtherHead + "00000001 00000001 00000004 01 20  FFFFFFF0 00000000", "ulANDbitsLen = 4294967280."},
        {kOtherHead + "00000001 00000001 00000004 01 20  00000001 00000000", "ulStreamedBitsLen(43) < 44."},
        {kOtherHead + "00000001 00000001 00000004 01 20  00000000 FFFFFFF0", "ulXORbitsLen = 4294967280."},
        {kOtherHead + "00000001 00000001 00000004 01 20  00000000 00000004 112233", "ulStreamedBitsLen(46) < 47."},
        {kOtherHead + "00000000 00000001 00000004 01 20  00000004 80000000  00000004 11223344", kNotCovered},
        {kOtherHead + "00000001 FFFFFFFF 00000004 01 20  00000004 80000000  00000004 11223344", kNotCovered},
        {kOtherHead + "00000002 00000001 00000004 01 20  00000004 80000000  00000004 11223344", kNotCovered},
        {kOtherHead + "00000001 40000001 00000004 01 20  00000004 80000000  00000004 11223344", kNotCovered},
        {kOtherHead + "00000001 00000001 00000004 01 20  00000000           00000004 11223344", kNotCovered},
        {kOtherHead + "00000008 00000002 00000002 01 01  00000002 8000      00000004 11223344", kNotCovered},
        {kOtherHead + "00000020 00000001 00000001 01 00  00000004 80000000  00000004 11223344", kNotCovered},
    };
    CCursorDecoder decoder(kSharingDataCursor);
    ASSERT_TRUE(decoder.Decode(FromHex(kShapeHead + kOnePixel)));
    for (const auto& [strMessage, szTrace] : cases) {
        // A fresh log for each message keeps the trace of an earlier case from satisfying this
        // one.
        const CTraceLog log;
        EXPECT_FALSE(decoder.Decode(FromHex(strMessage))) << strMessage;
        EXPECT_TRUE(log.Has(szTrace)) << strMessage << "\n" << log.Errors();
    }
    // Id 5 and the first byte 0x11 belong to the shape decoded before the bad messages, all of
    // which carried id 6 where they had a head.
    const std::optional<ASCursor> cursor = decoder.Decode(FromHex("00 01 00000009 00000008 00000006"));
    EXPECT_EQ(cursor->ulId, 5U);
    EXPECT_EQ(cursor->info.pXorBits[0], 0x11);
}

} // namespace
} // namespace vantu::test
