/*
 * Runs the same tests over four session classes, then a few that fit only the camera or the
 * sharing session. A family struct hides the differences between their creating operations, and
 * the Session fixture builds each session with factories that make CFakeChannel objects. Tests
 * create channels through the session, feed it RTCP packets as hex, and read the outcome from the
 * fakes, the fake transport and the log. Destroying a fake unregisters it, so channels must go
 * before their session unless a test clears their hooks.
 */
#include "transport/session/fake_channels.h"

#include "core/os/simple_thread.h"
#include "transport/session/as_session.h"
#include "transport/session/ds_session.h"
#include "transport/session/video_session.h"
#include "transport/session/video_session2.h"

namespace vantu {
namespace {

using enum FakeKind;

// Each family gives its session's creating operations one shape.

struct Camera
{
    using Session = CVideoSession;
    using Interface = IVideoSession;
    // Has to match the class name in the log, since Traced puts it before each text it looks for.
    static constexpr const char* kName = "CVideoSession";
    static constexpr const char* kDuplicate =
        "CVideoSession::CreateVideoRecvChannel() RecvChannel already exist.ssrc = 2";
    // The member of GContent that creates this session. It takes no factories, so the test that
    // uses it gets a session without the fakes.
    static constexpr auto kSlot = &GContent::CreateVideoSession;
    static constexpr VideoChannelFactories kFakes{CreateFake<kSend>, CreateFake<kRecv>, CreateFake<kParse>};

    static KvResult Send(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateVideoSendChannel(ulSSRC, 0, nullptr, CFakeOut(p));
    }
    static KvResult Recv(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateVideoRecvChannel(ulSSRC, 0, nullptr, nullptr, CFakeOut(p));
    }
};

struct Standards
{
    using Session = CVideoSession2;
    using Interface = IVideoSession2;
    static constexpr const char* kName = "CVideoSession2";
    static constexpr const char* kDuplicate =
        "CVideoSession2::CreateVideoRecvChannel2() RecvChannel already exist.ssrc = 2";
    static constexpr auto kSlot = &GContent::CreateVideoSession2;
    static constexpr Video2ChannelFactories kFakes{CreateFake<kSend>, CreateFake<kSend>, CreateFake<kRecv>};

    static KvResult Send(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        // Type 0 is one the session accepts; a type of 2 would be refused before any factory ran.
        return s.CreateVideoSendChannel2(ulSSRC, 96, 0, 0, CFakeOut(p));
    }
    static KvResult Recv(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateVideoRecvChannel2(ulSSRC, 96, false, 0, 0, nullptr, nullptr, CFakeOut(p));
    }
};

struct Sharing
{
    using Session = CASSession;
    using Interface = IASSession;
    static constexpr const char* kName = "CASSession";
    static constexpr const char* kDuplicate =
        "CASSession::CreateASRecvChannel() Recv/Parse Channel already exist.ssrc = 2";
    static constexpr auto kSlot = &GContent::CreateASSession;
    static constexpr ASChannelFactories kFakes{CreateFake<kSend>, CreateFake<kRecv>, CreateFake<kParse>,
                                               CreateFake<kSend>, CreateFake<kRecv>, CreateFake<kParse>};

    static KvResult Send(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateASSendChannel(ulSSRC, 0, nullptr, CFakeOut(p));
    }
    static KvResult Recv(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateASRecvChannel(ulSSRC, 0, false, nullptr, CFakeOut(p));
    }
};

struct Desktop
{
    using Session = CDSSession;
    using Interface = IDSSession;
    static constexpr const char* kName = "CDSSession";
    static constexpr const char* kDuplicate = "CDSSession::CreateDSRecvChannel() Recv Channel already exist.ssrc = 2";
    static constexpr auto kSlot = &GContent::CreateDSSession;
    static constexpr DSChannelFactories kFakes{CreateFake<kSend>, CreateFake<kRecv>};

    static KvResult Send(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateDSSendChannel(ulSSRC, 0, nullptr, CFakeOut(p));
    }
    static KvResult Recv(Interface& s, uint32_t ulSSRC, FakeChannelPtr& p)
    {
        return s.CreateDSRecvChannel(ulSSRC, 0, nullptr, CFakeOut(p));
    }
};

template <class Family>
class Session : public EngineTest
{
protected:
    // A constructor can't use ASSERT, so a failure here is only noted and the test body would go
    // on with a null session.
    Session() { EXPECT_EQ(Family::Session::CreateInstance(&m_transport, m_pSession.Put(), Family::kFakes), kOk); }

    KvResult Send(uint32_t ulSSRC, FakeChannelPtr& pChannel) { return Family::Send(*m_pSession, ulSSRC, pChannel); }
    KvResult Recv(uint32_t ulSSRC, FakeChannelPtr& pChannel) { return Family::Recv(*m_pSession, ulSSRC, pChannel); }
    bool Traced(const char* szText) const { return m_log.Has(Family::kName + std::string("::") + szText); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // channels unregister while the session lives, and the session goes before the transport it
    // was given.
    CFakeTransport m_transport;
    RefPtr<typename Family::Interface> m_pSession;
    FakeChannelPtr m_pFirst, m_pSecond;
};

using Families = testing::Types<Camera, Standards, Sharing, Desktop>;
TYPED_TEST_SUITE(Session, Families);

TYPED_TEST(Session, ComesFromGContent)
{
    RefPtr<typename TypeParam::Interface> pSession;
    EXPECT_EQ((this->m_content.*TypeParam::kSlot)(&this->m_transport, nullptr), kInvalidArgument);
    ASSERT_EQ((this->m_content.*TypeParam::kSlot)(&this->m_transport, pSession.Put()), kOk);

    EXPECT_EQ(pSession->ReceiveRTCPPacket(nullptr, 8), kInvalidArgument);
    // Three packets in one buffer, found by their length fields: a BYE of 12 bytes from SSRC 7,
    // whose reason is the length 03 and the letters 62 79 65 for "bye", then an FIR of 8 bytes and
    // a PLI of 12. Each must be traced, so the session has to step over the earlier ones
    // correctly. No channel exists, and the result is still kOk.
    EXPECT_EQ(ReceiveRtcp(pSession, "81CB0002 00000007 03627965 80C00001 00000005 81CE0002 00000001 00000002"), kOk);
    EXPECT_TRUE(this->Traced("RtcpProcess_BYE() ,ssrc = 7,reason = bye."));
    EXPECT_TRUE(this->Traced("RtcpProcess_FIR()"));
    EXPECT_TRUE(this->Traced("RtcpProcess_PSFB_PLI()"));
}

TYPED_TEST(Session, HasOneSenderAtATime)
{
    ASSERT_EQ(this->Send(1, this->m_pFirst), kOk);
    // The SSRC differs from the first, so the refusal shows that the session has one place for a
    // sender, not one for each SSRC.
    EXPECT_EQ(this->Send(2, this->m_pSecond), kFailed);
    EXPECT_TRUE(this->m_log.Has("() SendChannel already exist."));
    EXPECT_FALSE(this->m_pSecond);

    // The fake's destructor unregisters it, which frees the place.
    this->m_pFirst.reset();
    EXPECT_EQ(this->Send(2, this->m_pSecond), kOk);
}

TYPED_TEST(Session, HasOneReceiverForEachSsrc)
{
    ASSERT_EQ(this->Recv(2, this->m_pFirst), kOk);
    // A receive channel is handed a time schedule although the caller passed none.
    EXPECT_TRUE(this->m_pFirst->pSchedule);
    EXPECT_EQ(this->Recv(2, this->m_pSecond), kFailed);
    EXPECT_TRUE(this->m_log.Has(TypeParam::kDuplicate));

    this->m_pFirst.reset();
    EXPECT_EQ(this->Recv(2, this->m_pSecond), kOk);
}

TYPED_TEST(Session, PassesOnAChannelsFailure)
{
    // Nothing was registered in either call, so both the sender's place and the SSRC remain free.
    EXPECT_EQ(this->Send(CFakeChannel::kBadSSRC, this->m_pFirst), kOutOfMemory);
    EXPECT_EQ(this->Recv(CFakeChannel::kBadSSRC, this->m_pFirst), kOutOfMemory);
    EXPECT_TRUE(this->m_log.Has("create SendChannel failed.ssrc = 666"));
    EXPECT_TRUE(this->m_log.Has("create RecvChannel failed.ssrc = 666"));
}

TYPED_TEST(Session, RoutesASenderReportToItsChannel)
{
    ASSERT_EQ(this->Recv(1, this->m_pFirst), kOk);
    ASSERT_EQ(this->Recv(2, this->m_pSecond), kOk);
    ReceiveRtcp(this->m_pSession, kSenderReportOf2);
    EXPECT_TRUE(this->m_pFirst->syncs.empty());
    // The low half of the NTP time comes first in the call, although the packet carries the high
    // half first.
    EXPECT_EQ(this->m_pSecond->syncs, (std::vector<std::array<uint32_t, 3>>{{0x55667788, 0x11223344, 9}}));
}

TYPED_TEST(Session, ChannelsComeAndGoWhileReportsArrive)
{
    constexpr int kRounds = 200;
    // Each round sends a sender report for the receiver and an FIR for the sender, so both lookups
    // race with the creation and destruction below. How often a channel is present is left to
    // chance, so nothing is counted.
    const auto receive = [](void* pSession) {
        for (int i = 0; i < kRounds; ++i)
            ReceiveRtcp(static_cast<typename TypeParam::Interface*>(pSession),
                        std::string(kSenderReportOf2) + "80C00001 00000005");
        return 0u;
    };
    CSimpleThread network;
    ASSERT_TRUE(network.Create(receive, this->m_pSession.Get()));
    for (int i = 0; i < kRounds; ++i) {
        // Both channels unregister at the end of each round, so the next round can only create
        // them if their places were really freed.
        FakeChannelPtr pSend, pRecv;
        EXPECT_EQ(this->Recv(2, pRecv), kOk);
        EXPECT_EQ(this->Send(1, pSend), kOk);
    }
    // The thread uses a raw session pointer, so it must end before the fixture releases the
    // session.
    network.Join();
}

TYPED_TEST(Session, TracesChannelsThatOutliveIt)
{
    ASSERT_EQ(this->Send(1, this->m_pFirst), kOk);
    ASSERT_EQ(this->Recv(2, this->m_pSecond), kOk);
    // Without the hooks the channels stay registered when the session goes, and their own
    // destructors later don't call a session that is gone.
    this->m_pFirst->unregister = this->m_pSecond->unregister = nullptr;
    this->m_pSession.Reset();
    EXPECT_TRUE(this->Traced("Uninit() SEND CHANNEL NOT BE DESTROYED!"));
    EXPECT_TRUE(this->Traced("Uninit() SOME RECV"));
    // One trace for the sender and one for the receivers, and no more.
    EXPECT_EQ(this->m_log.Count("NOT BE DESTROYED"), 2u);
    this->m_log.Clear();
}

using CameraSession = Session<Camera>;

TEST_F(CameraSession, ReceiveAndParseChannelsExcludeEachOther)
{
    FakeChannelPtr pRefused;
    ASSERT_EQ(Recv(1, m_pFirst), kOk);
    ASSERT_EQ(m_pSession->CreateVideoParseChannel(2, nullptr, CFakeOut(m_pSecond)), kOk);
    // Each SSRC is tried in the other role: 1 already receives and 2 already parses, so both calls
    // fail, each with its own trace.
    EXPECT_EQ(m_pSession->CreateVideoParseChannel(1, nullptr, CFakeOut(pRefused)), kFailed);
    EXPECT_EQ(Recv(2, pRefused), kFailed);
    EXPECT_TRUE(Traced("CreateVideoParseChannel() RecvChannel already exist.ssrc = 1"));
    EXPECT_TRUE(Traced("CreateVideoRecvChannel() ParseChannel already exist.ssrc = 2"));

    ReceiveRtcp(m_pSession, kSenderReportOf2);
    // A parse channel gets the times of sender reports just as a receive channel does.
    EXPECT_EQ(m_pSecond->syncs.size(), 1u);
    // SSRC 3 was never registered. The session must trace that and leave the existing channels
    // alone.
    m_pSecond->pSession->UnregisterRecv(3, RecvRole::kParse);
    EXPECT_TRUE(Traced("UnregisterParseChannel(), can not find the parse channel on map!!!"));
}

TEST_F(CameraSession, LendsTheSharedAllocatorOnlyWhenGivenNone)
{
    // Only an address to compare. The fake stores it and never calls it, so it needn't point to a
    // real allocator.
    auto* pOwn = reinterpret_cast<IVideoFrameAllocator*>(&m_transport);
    ASSERT_EQ(m_pSession->CreateVideoRecvChannel(1, 0, nullptr, pOwn, CFakeOut(m_pFirst)), kOk);
    ASSERT_EQ(Recv(2, m_pSecond), kOk);
    EXPECT_EQ(m_pFirst->pAllocator, pOwn);
    EXPECT_TRUE(m_pSecond->pAllocator && m_pSecond->pAllocator != pOwn);
}

using SharingSession = Session<Sharing>;

TEST_F(SharingSession, BothKindsOfChannelShareThePlaces)
{
    FakeChannelPtr pRefused;
    ASSERT_EQ(m_pSession->CreateASVideoSendChannel(1, 0, nullptr, CFakeOut(m_pFirst)), kOk);
    ASSERT_EQ(m_pSession->CreateASVideoParseChannel(2, nullptr, CFakeOut(m_pSecond)), kOk);
    // The video sender already holds the one sending place, so an ordinary sender is refused.
    EXPECT_EQ(Send(1, pRefused), kFailed);
    EXPECT_EQ(m_pSession->CreateASParseChannel(2, nullptr, CFakeOut(pRefused)), kFailed);
    // Receiving and parsing, with or without video, compete for the same SSRC: the video parser on
    // 2 keeps out both of these.
    EXPECT_EQ(m_pSession->CreateASVideoRecvChannel(2, 0, nullptr, CFakeOut(pRefused)), kFailed);
    EXPECT_TRUE(Traced("CreateASVideoRecvChannel() Recv/Parse Channel already exist.ssrc = 2"));
}

TEST_F(SharingSession, ServesItsChannels)
{
    ASSERT_EQ(Send(1, m_pFirst), kOk);
    ISessionObj& session = *m_pFirst->pSession;
    EXPECT_EQ(session.SendRtpPacket(1, FromHex("01")), kOk);
    EXPECT_EQ(session.SendRtcpPacket(1, FromHex("02")), kOk);
    EXPECT_EQ(m_transport.rtp, std::vector(1, FromHex("01")));
    EXPECT_EQ(m_transport.rtcp, std::vector(1, FromHex("02")));

    // The worker doesn't exist while there is only a sender; the first receive channel brings it
    // about.
    EXPECT_FALSE(session.GetTaskWorker());
    ASSERT_EQ(Recv(2, m_pSecond), kOk);
    const ITaskWorker* pWorker = session.GetTaskWorker();
    // Channel 3 registers before CFakeOut destroys channel 2, so there is a receiver throughout
    // and the worker must remain the same object.
    ASSERT_EQ(Recv(3, m_pSecond), kOk);
    EXPECT_TRUE(pWorker && pWorker == session.GetTaskWorker());

    // Still held when the session is destroyed below, so its pool must report exactly one missing
    // buffer.
    const BufferPtr pLeaked = session.GetBufferPool().Alloc(kRtpPacketBufferSize);
    // The channels go first because their hooks call the session. The reference above is dead once
    // the session is reset.
    m_pFirst.reset();
    m_pSecond.reset();
    m_pSession.Reset();
    EXPECT_TRUE(Traced("~CASSession() pool leak 1 buffers!"));
    m_log.Clear();
}

} // namespace
} // namespace vantu
