/*
 * Checks RTCP reports both ways and the handling of compound packets, good and malformed.
 * CRecorder stands in for the receiver: RtcpProcessCompound calls it for what it delivers, and
 * each call becomes text such as "SR 7;", so a whole compound is checked by comparing one string.
 * What is refused shows up as a line in CTraceLog instead.
 */
#include "support/trace_log.h"
#include "transport/packets.h"
#include "transport/rtp/rtcp_parse.h"

#include <gtest/gtest.h>

namespace vantu {
namespace {

// Writes each call down as a word and its numbers.
struct CRecorder final : IRtcpProcessCallback
{
    void Note(const char* szCall, std::initializer_list<size_t> numbers)
    {
        strCalls += szCall;
        for (const size_t number : numbers)
            strCalls += " " + std::to_string(number);
        strCalls += ";";
    }

    // The blocks are copied so that a test can read them after the call has returned.
    void RtcpProcess_SR(uint32_t ulSSRC, const RtcpSenderInfo& info, std::span<const RtcpReportBlock> blocks) override
    {
        Note("SR", {ulSSRC});
        lastInfo = info;
        lastBlocks.assign(blocks.begin(), blocks.end());
    }
    void RtcpProcess_RR(uint32_t ulSSRC, std::span<const RtcpReportBlock> blocks) override
    {
        Note("RR", {ulSSRC});
        lastBlocks.assign(blocks.begin(), blocks.end());
    }
    void RtcpProcess_SDES(uint32_t, std::span<const uint8_t>) override { Note("SDES", {}); }
    void RtcpProcess_BYE(std::span<const uint32_t> ssrcs, const char* szReason) override
    {
        // back() needs at least one SSRC; a BYE without any must be traced as useless and not get
        // here.
        Note("BYE", {ssrcs.size(), ssrcs.back()});
        // The reason follows the semicolon, with - for null: two SSRCs ending in 2 and no reason
        // give "BYE 2 2;-".
        strCalls += szReason ? szReason : "-";
    }
    void RtcpProcess_APP(uint32_t ulSSRC, uint8_t uSubtype, std::span<const uint8_t, 4> name,
                         std::span<const uint8_t> data) override
    {
        Note("APP", {ulSSRC, uSubtype, name[0], data.size()});
    }
    void RtcpProcess_FIR(uint32_t ulSSRC) override { Note("FIR", {ulSSRC}); }
    void RtcpProcess_RTPFB_GNACK(uint32_t ulSender, uint32_t ulMedia, std::span<const uint32_t> entries) override
    {
        Note("NACK", {ulSender, ulMedia, entries.size(), entries.back()});
    }
    void RtcpProcess_PSFB_PLI(uint32_t ulSender, uint32_t ulMedia) override { Note("PLI", {ulSender, ulMedia}); }
    void RtcpProcess_PSFB_SLI(uint32_t ulSender, uint32_t ulMedia, std::span<const uint32_t> entries) override
    {
        Note("SLI", {ulSender, ulMedia, entries.size()});
    }

    std::string strCalls;
    RtcpSenderInfo lastInfo;
    std::vector<RtcpReportBlock> lastBlocks;
};

TEST(Rtcp, ReportsHaveTheirWireLayout)
{
    const RtcpSenderInfo info{0x0102030405060708, 9, 10, 11};
    // In the block's second word the low byte, 40, goes out first and the upper 24 bits, ABCDEF,
    // after it.
    const std::vector<RtcpReportBlock> blocks{{1, 0xABCDEF40, 3, 4, 5, 6}};
    const std::string strBlock = "00000001 40ABCDEF 00000003 00000004 00000005 00000006";

    ByteVector sr(kRtcpMaxReportSize);
    sr.resize(CRtcpPacketHelper_SR::Build(info, 7, blocks, sr));
    // The length field counts 32-bit words less one: 28 bytes plus a block of 24 make 13 words,
    // hence 000C.
    EXPECT_EQ(sr, FromHex("81C8000C 00000007 0102030405060708 00000009 0000000A 0000000B" + strBlock));
    ByteVector rr(kRtcpMaxReportSize);
    rr.resize(CRtcpPacketHelper_RR::Build(8, blocks, rr));
    EXPECT_EQ(rr, FromHex("81C90007 00000008" + strBlock));

    for (const ByteVector& report : {sr, rr}) {
        CRecorder recorder;
        RtcpProcessCompound(report, recorder);
        EXPECT_EQ(recorder.strCalls, report == sr ? "SR 7;" : "RR 8;");
        // An RR has no sender info, so lastInfo must still be as constructed.
        EXPECT_TRUE(recorder.lastInfo == (report == sr ? info : RtcpSenderInfo{}));
        EXPECT_TRUE(recorder.lastBlocks == blocks);
    }
}

TEST(Rtcp, AReportHoldsThirtyOneBlocks)
{
    ByteVector out(1000);
    const std::vector<RtcpReportBlock> blocks(32);
    // 28 + 31 * 24 = 772 bytes fit exactly, and one byte less is refused. The 32nd block fails on
    // the count, a five-bit field, since its 796 bytes would fit in 1000.
    EXPECT_EQ(CRtcpPacketHelper_SR::Build({}, 1, std::span(blocks).first(31), out), 772u);
    EXPECT_EQ(CRtcpPacketHelper_SR::Build({}, 1, std::span(blocks).first(31), std::span(out).first(771)), 0u);
    EXPECT_EQ(CRtcpPacketHelper_SR::Build({}, 1, blocks, out), 0u);
    EXPECT_EQ(CRtcpPacketHelper_RR::Build(1, blocks, out), 0u);
}

TEST(Rtcp, EachPacketIsDeliveredOrTracedOnce)
{
    // The rows show how far a fault reaches. A bad SR body is traced and the FIR after it still
    // delivered; a cut-off tail does not undo the FIR before it. Padding is taken off first:
    // A0C00002 with a last byte of 4 loses one word and is a plain FIR, while a padding of 12 in
    // an 8-byte packet is refused.
    const struct
    {
        // The row with the longest BYE reason, FF or 255 bytes, has 4 + 4 + 1 + 255 = 264 bytes or
        // 66 words, hence its length of 0041.
        std::string strHex;
        std::string strCalls;
        // Null when a row leaves it out, which stands for no trace line at all.
        const char* szTrace;
    } kCases[] = {
        {"80C00001 00000005", "FIR 5;"},
        {"A0C00002 00000005 00000004", "FIR 5;"},
        {"80C90001 00000001 81CA0002 00000001 01016100 82CB0002 00000001 00000002", "RR 1;BYE 2 2;-"},
        {"81CB0002 00000001 03616263", "BYE 1 1;abc"},
        {"81CB0041 00000001 FF" + std::string(510, '7'), "BYE 1 1;" + std::string(255, 'w')},
        {"85CC0003 00000001 41424344 00000000", "APP 1 5 65 4;"},
        {"81CD0004 00000001 00000002 00000000 09000000", "NACK 1 2 2 9;"},
        {"81CE0002 00000001 00000002", "PLI 1 2;"},
        {"82CE0003 00000001 00000002 00000000", "SLI 1 2 1;"},
        {"83CE0003 00000001 00000002 00000000", ""},
        {"85CA0000", ""},

        {"80C9", "", "invalid RTCP packet."},
        {"40C90001 00000001", "", "invalid RTCP packet."},
        {"80C90002 00000001", "", "invalid RTCP packet."},
        {"A0C90002 00000001 00000003", "", "invalid RTCP packet."},
        {"A0C90001 0000000C", "", "invalid RTCP packet."},
        {"80C00001 00000005 80C0", "FIR 5;", "invalid RTCP packet."},
        {"A0C00001 00000008", "", "invalid RTCP FIR packet."},
        {"80C80001 00000001 80C00001 00000005", "FIR 5;", "invalid RTCP SR packet."},
        {"80C90002 00000001 00000000", "", "invalid RTCP RR packet."},
        {"81CA0002 00000001 01026162", "", "invalid RTCP SDES packet."},
        {"81CA0002 00000001 01016101", "", "invalid RTCP SDES packet."},
        {"82CA0002 00000001 00000000", "", "invalid RTCP SDES packet."},
        {"82CB0001 00000001", "", "invalid RTCP BYE packet."},
        {"81CB0002 00000001 04616263", "", "invalid RTCP BYE packet."},
        {"A0CB0001 00000008", "", "invalid RTCP BYE packet."}, // its padding leaves no room for the first word
        {"80CB0000", "", "useless RTCP BYE packet."},
        {"80CC0001 00000001", "", "invalid RTCP APP packet."},
        {"81CD0001 00000001", "", "invalid RTCP RTPFB packet."},
        {"81CD0002 00000001 00000002", "", "invalid RTCP RTPFB GNACK packet."},
        {"83CD0002 00000001 00000002", "", "unknown RTPFB Feedback message type,fmt = 3."},
        {"81CE0001 00000001", "", "invalid RTCP PSFB packet."},
        {"82CE0002 00000001 00000002", "", "invalid RTCP PSFB SLI packet."},
        {"84CE0002 00000001 00000002", "", "unknown PSFB Feedback message type,fmt = 4."},
        {"80CF0000", "", "unknown payload type,pt = 207."},
    };
    for (const auto& [strHex, strCalls, szTrace] : kCases) {
        SCOPED_TRACE(strHex);
        // Made anew for each row, so the count below holds this row's lines alone.
        CTraceLog log;
        CRecorder recorder;
        RtcpProcessCompound(FromHex(strHex), recorder);
        EXPECT_EQ(recorder.strCalls, strCalls);
        EXPECT_EQ(log.Lines().size(), szTrace ? 1u : 0u);
        EXPECT_TRUE(!szTrace || log.Has(szTrace));
    }
}

} // namespace
} // namespace vantu
