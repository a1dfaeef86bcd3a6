/*
 * Checks small core helpers against literal inputs and results: byte order in streams, the layout
 * of a Huffman block, the report file and the library told of it, and rectangle arithmetic. The
 * cases stand alone, but within the report test the order matters, because the library is loaded
 * between two reports.
 */
#include "core/byte_stream.h"
#include "core/error_report.h"
#include "core/huffman.h"
#include "core/os/library.h"
#include "core/os/system.h"
#include "core/rect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vantu {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteStream, WritesNetworkOrderUnlessToldNotTo)
{
    Bytes bytes(9);
    CByteStream(bytes.data()).WriteUInt16(0x1234).WriteUInt8(5).AppendBytes(nullptr, 0).WriteUInt32(0x6789ABCD);
    // The chain above wrote 2 + 1 + 0 + 4 = 7 bytes, so this stream starts at offset 7; true makes
    // it write the low byte first.
    CByteStream(bytes.data(), 7, true).WriteUInt16(0x1234);
    EXPECT_EQ(bytes, (Bytes{0x12, 0x34, 5, 0x67, 0x89, 0xAB, 0xCD, 0x34, 0x12}));
    EXPECT_EQ(CByteStream(std::as_const(bytes).data(), 3).ReadUInt32(), 0x6789ABCDU);
}

TEST(Huffman, ABlockHasTheAgreedBytes)
{
    // Two table entries, three decoded bytes, then symbol, code length and code for a (1) and b
    // (0). The payload is read from its lowest bit, so 0b011 gives 1, 1, 0: a, a, b.
    const Bytes block{0, 0, 0, 2, 0, 0, 0, 3, 'a', 1, 1, 'b', 1, 0, 0b011};
    EXPECT_EQ(huffman_encode_memory(Bytes{'a', 'a', 'b'}), block);
    EXPECT_EQ(huffman_decode_memory(block), (Bytes{'a', 'a', 'b'}));
}

TEST(Huffman, SkewedDataWithLongCodesRoundTrips)
{
    std::mt19937 random(1);
    for (const double dSkew : {0.02, 0.5}) {
        // At 0.5 each value is about half as frequent as the one before, so rare symbols get codes
        // longer than a byte.
        std::geometric_distribution<int> symbols(dSkew);
        Bytes input(20000);
        std::ranges::generate(input, [&] { return static_cast<uint8_t>(symbols(random)); });
        const Bytes block = huffman_encode_memory(input).value();
        EXPECT_LT(block.size(), input.size());
        EXPECT_EQ(huffman_decode_memory(block), input);
    }
}

TEST(Huffman, DamagedBlocksFailOrComeOutShort)
{
    EXPECT_FALSE(huffman_encode_memory({}));
    EXPECT_FALSE(huffman_decode_memory(huffman_encode_memory(Bytes(1000, 7)).value()));
    EXPECT_FALSE(huffman_decode_memory(Bytes{0, 0, 0, 9, 0, 0, 0, 1, 'a', 1, 0, 0})) << "the table runs past the end";
    EXPECT_FALSE(huffman_decode_memory(Bytes{0, 0, 0, 1, 0, 0, 0, 2, 'a', 1, 0, 2})) << "a code that the table lacks";
    EXPECT_FALSE(huffman_decode_memory(Bytes{0, 0, 0, 2, 0, 0, 0, 1, 'a', 1, 0, 'b', 2, 0, 0})) << "a prefix";

    // The header claims 4294967295 bytes, but one payload byte holds eight one-bit codes. The
    // capacity check shows that the claim reserves no memory.
    const auto output = huffman_decode_memory(Bytes{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 1, 0, 0});
    ASSERT_EQ(output, Bytes(8, 'a'));
    EXPECT_LE(output->capacity(), 8U);
}

TEST(ErrorReport, WritesTheFileAndTellsOnlyALibraryThatTheHostHasLoaded)
{
    const std::string strName = "vantu_report_" + std::to_string(std::random_device()()) + ".dat";
    const std::string strPath = TemporaryFolder() + strName;
    CLibrary reporter;
    ASSERT_TRUE(ReportErrorWithDataFile(strName.c_str(), Bytes{'x'}, "unseen"));
    EXPECT_EQ(std::fgetc(OpenStdioFile(strPath, "rb").get()), 'x');
    EXPECT_FALSE(reporter.AttachIfLoaded("kCrashReport.dll"));

    const char* (*pfnCalls)() = nullptr;
    ASSERT_TRUE(reporter.LoadFromModuleFolder("kCrashReport.dll") && reporter.Resolve("RecordedCalls", pfnCalls));
    ASSERT_TRUE(ReportErrorWithDataFile(strName.c_str(), Bytes{'y'}, "what"));
    EXPECT_EQ(pfnCalls(), strPath + "," + strName + ",what,3;report");
    std::remove(strPath.c_str());

    EXPECT_FALSE(ReportErrorWithDataFile("no/such/folder", Bytes{'x'}, ""));
}

TEST(Rect, IntersectsShiftsAndCentres)
{
    EXPECT_FALSE(IntersectRectXYWH({0, 0, 10, 10}, {10, 0, 5, 5}));
    EXPECT_EQ(IntersectRectXYWH({0, 0, 10, 10}, {5, 5, INT32_MAX, 10}), (VantuRect{5, 5, 5, 5}));
    // The far edge counts as inside: x = 150 moves the left side to 150 - 100 = 50.
    EXPECT_EQ(ShiftRectToContainPoint({0, 0, 100, 50}, {150, 20}), (VantuRect{50, 0, 100, 50}));
    EXPECT_EQ(ShiftRectToContainPoint({0, 0, 100, 50}, {-5, 60}), (VantuRect{-5, 10, 100, 50}));
    EXPECT_EQ(CenterRectInto({0, 0, 100, 100}, {90, -10, 20, 20}), (VantuRect{80, 0, 20, 20}));
    // A width of 121 cannot fit in 100, so it is centred: (100 - 121) / 2 truncates to -10, while
    // y fits and stays 7.
    EXPECT_EQ(CenterRectInto({0, 0, 100, 100}, {0, 7, 121, 50}), (VantuRect{-10, 7, 121, 50}));
}

} // namespace
} // namespace vantu
