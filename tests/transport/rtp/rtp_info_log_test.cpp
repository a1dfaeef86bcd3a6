/*
 * Checks the text lines that CRtpInfoLog writes for video and sharing packets. Dump is the path
 * for each test: it names one flow, passes a packet to one of the two dump methods, and returns
 * the line caught by CTraceLog without the flow's name, or an empty string when no line was
 * written.
 */
#include "transport/rtp/rtp_info_log.h"

#include "support/trace_log.h"
#include "transport/packets.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

// The line after the flow's name, or nothing.
std::string Dump(void (CRtpInfoLog::*pfnDump)(std::span<const uint8_t>) const, const ByteVector& packet)
{
    CTraceLog log;
    CRtpInfoLog info;
    info.SetName(CRtpInfoLog::Family::kSharing, CRtpInfoLog::Flow::kRecover, 42);
    (info.*pfnDump)(packet);
    if (log.Lines().empty())
        return "";

    const std::string strName = "as_recover_rtp_info_42.txt: ";
    const std::string strLine = log.Lines().front().strText;
    EXPECT_TRUE(strLine.starts_with(strName)) << strLine;
    // Takes the text between the name and " this="; subtracting the name's length turns the found
    // position into a count.
    return strLine.substr(strName.size(), strLine.find(" this=") - strName.size());
}

constexpr auto kVideo = &CRtpInfoLog::DumpVideoPacket;
constexpr auto kShare = &CRtpInfoLog::DumpSharePacket;
constexpr RtpHeaderInfo kMedia{.timestamp = 9000, .marker = true, .pt = 98, .seq = 7};
constexpr RtpHeaderInfo kFec{.timestamp = 9000, .pt = 110, .seq = 8};
constexpr PriorityElement kPriorities{3, {3, 12, 0}};

TEST(RtpInfoLog, DescribesMediaPackets)
{
    const LayerProtection protection{true, 2, false, true};
    // Both layer elements are present, so one packet serves both dumps. The elements take 3 + 7 +
    // 9 bytes, padded to 20; with the 12-byte header and the extension's 4 that makes 36.
    const ByteVector packet =
        BuildPacket(kMedia,
                    {.priorities = kPriorities,
                     .video = VideoLayerElement{protection, true, false, true, false, false, 1, 20, 19},
                     .sharing = SharingLayerElement{protection, false, true, true, false, 2, 3, 30, 29, 28}},
                    {});
    EXPECT_EQ(Dump(kVideo, packet),
              "len =   36, stamp=        9000, seq =     7, p_type = 98, mark = 1,   3 12  0, spatial_id = 1, "
              "layer_id =    20, ref_layer_id =    19, b_idr = 1, b_base = 0,b_start = 1, b_end = 0,b_protect = 1, "
              "protect_level = 2, b_fec_start = 0, b_fec_end = 1");
    EXPECT_EQ(Dump(kShare, packet),
              "len =   36, stamp=        9000, seq =     7, p_type = 98, mark = 1, temporal_id = 3, layer_id =    30, "
              "last_valid_id =    29, ref_i_id=    28, i_flag = 2, b_base = 1,b_start = 0, b_end = 1,b_protect = 1, "
              "protect_level = 2, b_fec_start = 0, b_fec_end = 1");
    EXPECT_EQ(Dump(kShare, FromHex("80 6E 0007 00002328 00000001")),
              "len =   12, stamp =        9000, seq =     7, p_type = 110, mark = 0");
}

TEST(RtpInfoLog, DescribesFecPackets)
{
    // The expected lines read this as idx 1, base_seq 0x0102 = 258, src_num 8 and fec_num 3.
    const ByteVector header = FromHex("01 0102 08 03 0000");
    EXPECT_EQ(Dump(kVideo, BuildPacket(kFec, {.priorities = kPriorities, .fecClass = 4}, header)),
              "len =   31, stamp=        9000, seq =     8, p_type =110, mark = 0, p[] =   3 12  0, base_seq =   258, "
              "src_num =  8, fec_num =  3, idx =  1, fec_level = 4");
    // Without an FEC class the level is shown as -1.
    EXPECT_EQ(Dump(kShare, BuildPacket(kFec, {}, header)),
              "len =   23, stamp=        9000, seq =     8, p_type =110, mark = 0, base_seq =   258, src_num =  8, "
              "fec_num =  3, idx =  1, fec_level = -1");
}

TEST(RtpInfoLog, SaysNothingOfWhatIsNotThere)
{
    for (const auto pfnDump : {kVideo, kShare}) {
        // One byte shorter than the FEC header used above, so nothing is written.
        EXPECT_EQ(Dump(pfnDump, BuildPacket(kFec, {}, FromHex("01 0102 08 03 00"))), "");
        EXPECT_EQ(Dump(pfnDump, BuildPacket(kMedia, {.priorities = kPriorities}, {})), "");
        // Elements 3 and 4 are there but hold one byte each, too few for layer data.
        EXPECT_EQ(Dump(pfnDump, FromHex("90 62 0007 00002328 00000001 BEDE0001 3000 4000")), "");
    }
}

} // namespace
} // namespace vantu
