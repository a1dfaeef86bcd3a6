/*
 * Checks what CVideoSession2 does beyond the behaviour common to all sessions: the time it gives
 * new channels, the reports it sends and the feedback it passes to its sender. A manual clock sets
 * the time, fake channels supply the figures, and a fake transport keeps the RTCP packets for
 * comparison byte by byte. No timer drives the reports here: ReportAfter moves the clock and then
 * tells the session that a packet has arrived.
 */
#include "transport/session/video_session2.h"

#include "core/byte_stream.h"
#include "support/manual_clock.h"
#include "transport/session/fake_channels.h"

namespace vantu {
namespace {

class VideoSession2 : public EngineTest
{
protected:
    VideoSession2()
    {
        const Video2ChannelFactories fakes{CreateFake<FakeKind::kSend>, CreateFake<FakeKind::kSend>,
                                           CreateFake<FakeKind::kRecv>};
        EXPECT_EQ(CVideoSession2::CreateInstance(&m_transport, m_pSession.Put(), fakes), kOk);
    }

    KvResult AddSender(uint32_t ulType = kVideoChannelTypeH264)
    {
        return m_pSession->CreateVideoSendChannel2(1, 96, ulType, 0, CFakeOut(m_pSender));
    }

    // The returned reference stays valid as more receivers are added, since the vector moves only
    // the owning pointers and not the channels.
    CFakeChannel& AddReceiver(uint32_t ulSSRC, bool bHasNews = true)
    {
        FakeChannelPtr& pChannel = m_receivers.emplace_back();
        EXPECT_EQ(m_pSession->CreateVideoRecvChannel2(ulSSRC, 96, false, 0, 0, nullptr, nullptr, CFakeOut(pChannel)),
                  kOk);
        pChannel->bHasNews = bHasNews;
        return *pChannel;
    }

    // The report that a packet arriving after this time sets off, or nothing.
    ByteVector ReportAfter(uint32_t ulMs)
    {
        // Needs at least one receiver, through which it signals the packet. Clearing the old
        // packets first makes an empty result mean that this call sent nothing.
        m_clock.Advance(ulMs);
        m_transport.rtcp.clear();
        m_receivers.front()->pSession2->OnRtpReceived();
        return m_transport.rtcp.empty() ? ByteVector() : m_transport.rtcp.back();
    }

    CManualClock m_clock;
    CFakeTransport m_transport;
    RefPtr<IVideoSession2> m_pSession;
    FakeChannelPtr m_pSender;
    std::vector<FakeChannelPtr> m_receivers;
};

TEST_F(VideoSession2, NewChannelsGetTheTimeOfDay)
{
    // The refused type must not take the sender's place, or the next call would fail.
    EXPECT_EQ(AddSender(2), kFailed);
    EXPECT_TRUE(m_log.Has("CVideoSession2::CreateVideoSendChannel2() unknown video channel type! type = 2"));
    ASSERT_EQ(AddSender(kVideoChannelTypeH263), kOk);
    EXPECT_TRUE(m_log.Has("create SendChannel succeeded.ssrc = 1,pt = 96"));
    EXPECT_EQ(m_pSender->ullInitialNtp, m_clock.NtpTime());
    EXPECT_EQ(AddReceiver(2).ullInitialNtp, m_clock.NtpTime());
}

TEST_F(VideoSession2, ReportsAsSoonAsThereIsNewsAndThenEveryTenSeconds)
{
    CFakeChannel& receiver = AddReceiver(2);
    EXPECT_TRUE(ReportAfter(0).empty()) << "no send channel";
    ASSERT_EQ(AddSender(), kOk);
    receiver.bHasNews = false;
    // A check that finds no news must not start the waiting period, since the next one reports at
    // the same moment.
    EXPECT_TRUE(ReportAfter(0).empty());

    receiver.bHasNews = true;
    // The last two words are zero because no sender report has come from SSRC 2, so the fake's
    // 0xBAD values have been replaced.
    EXPECT_EQ(ReportAfter(0), FromHex("81C90007 00000001  00000002 00000000 00000000 00000000 00000000 00000000"));
    // There is news, so only the time holds the report back: exactly 10000 ms is not enough, and
    // the 1 ms added below is.
    EXPECT_TRUE(ReportAfter(10000).empty());

    receiver.bHasNews = false;
    m_pSender->bHasNews = true;
    // With news from the sender alone this is a sender report without blocks.
    EXPECT_EQ(ReportAfter(1), FromHex("80C80006 00000001 00000000 00000000 00000000 0000004D 00000000"));
}

TEST_F(VideoSession2, ReportsTheLastSenderReportAndItsAge)
{
    ASSERT_EQ(AddSender(), kOk);
    AddReceiver(2);
    ReceiveRtcp(m_pSession, kSenderReportOf2);
    const std::string strHead = "81C90007 00000001  00000002 00000000 00000000 00000000";
    // The first word is the middle 32 bits of the NTP time: 11223344.55667788 gives 33445566. The
    // second is the age in units of 1/65536 s, so 1000 ms gives 00010000.
    EXPECT_EQ(ReportAfter(1000), FromHex(strHead + "33445566 00010000"));
    // The age is now 100500 ms: 100 s is 0064 and half a second is 8000.
    EXPECT_EQ(ReportAfter(99500), FromHex(strHead + "33445566 00648000"));
}

TEST_F(VideoSession2, ReportsOnTheFirstThirtyOneReceiversWithNews)
{
    ASSERT_EQ(AddSender(), kOk);
    // Makes 41 receivers from the highest SSRC down. SSRC 100 has no news, so 101 must come first,
    // which shows that blocks go by SSRC and not by order of creation. The count in an RTCP header
    // has five bits, hence at most 31 blocks.
    for (uint32_t ulSSRC = 140; ulSSRC >= 100; --ulSSRC)
        AddReceiver(ulSSRC, ulSSRC != 100);
    const ByteVector report = ReportAfter(0);
    ASSERT_EQ(report.size(), kRtcpReceiverReportSize + 31 * kRtcpReportBlockSize);
    EXPECT_EQ(LoadBigEndian<uint32_t>(&report[kRtcpReceiverReportSize]), 101u);
}

TEST_F(VideoSession2, FeedbackForTheSenderForcesAnIdr)
{
    ASSERT_EQ(AddSender(), kOk);
    const std::pair<const char*, int> kCases[] = {
        {"80C00001 00000099", 1},                   // FIR, whoever it names
        {"81CE0002 00000002 00000001", 1},          // PLI
        {"82CE0003 00000002 00000001 00000000", 1}, // SLI
        {"81CE0002 00000002 00000009", 0},
        {"82CE0003 00000002 00000009 00000000", 0},
        {"81CD0003 00000002 00000001 00000000", 0}, // NACK
    };
    for (const auto& [szHex, iIdrs] : kCases) {
        ReceiveRtcp(m_pSession, szHex);
        // Sets the count back to 0, so each case is judged alone.
        EXPECT_EQ(std::exchange(m_pSender->iForcedIdrs, 0), iIdrs) << szHex;
    }
    // Only the PLI and the SLI for SSRC 9 are traced as mismatches; the NACK names the right
    // sender and simply forces nothing.
    EXPECT_EQ(m_log.Count("ssrc mismatch,ssrcMediaSource = 9,ssrc = 1."), 2u);
}

} // namespace
} // namespace vantu
