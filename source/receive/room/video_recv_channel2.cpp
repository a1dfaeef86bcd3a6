#include "receive/room/video_recv_channel2.h"

#include "core/arithmetic.h"
#include "receive/channel/packet_checks.h"
#include "vantu/session.h"

#include <cinttypes>

namespace vantu {
namespace {

constexpr uint8_t kMaxPayloadType = 127;
constexpr uint32_t kRecoveryPeriodMs = 500;
// A room system's packet takes a buffer of its own size, and may be larger than a pooled one; but no datagram, nor
// any framing of RTP over a stream, holds more than a 16-bit length says.
constexpr uint32_t kMaxPacketSize = UINT16_MAX;

// How much may wait for the decoding thread: every picture that may still be shown. A picture waits for its time on
// the far end's clock, which may be ahead of ours by up to 5 s, so a channel that keeps up holds that long a run of
// pictures, all still to be shown. Once the oldest that waits came a second longer before the newest, the thread has
// fallen behind: that one can no longer be shown. The number and the bytes hold as long a run of the most that a room
// channel takes, 60 pictures and 32 Mbit/s a second, and keep a 32-bit host's memory safe from a far end that sends
// faster than the channel decodes, however small or large its pictures.
constexpr uint32_t kMostPicturesASecond = 60;
constexpr uint32_t kMostBytesASecond = 32'000'000 / 8;
constexpr uint32_t kMostWaitSeconds = CRoomPlayClock::kLatestShowMs / 1000 + 1;
constexpr CPlayThread<UnpackedFrame>::TimedBound kMaxQueuedPictures{
    .most = {.ulCntBufferedBsData = kMostPicturesASecond * kMostWaitSeconds,
             .ulBytes = kMostBytesASecond * kMostWaitSeconds},
    .ulLongestWaitMs = kMostWaitSeconds * 1000};
// Far more than wait for a parsing thread that keeps up: about 2 s of a 20 Mbit/s stream's packets, 600 bytes each.
// The bytes keep the host's memory safe however large the packets.
constexpr size_t kMaxQueuedPackets = CPacketQueue::kMaxPackets;
constexpr uint32_t kMaxQueuedPacketBytes = CPacketQueue::kMaxBytes;

template <class Base, class IfTrue, class IfFalse>
std::unique_ptr<Base> MakeEither(bool bCondition)
{
    return std::unique_ptr<Base>(bCondition ? static_cast<Base*>(new (std::nothrow) IfTrue)
                                            : new (std::nothrow) IfFalse);
}

} // namespace

KvResult CVideoRecvChannel2::CreateInstance(uint32_t ulSSRC, uint8_t uPayloadType, bool bNoTimestamp, uint32_t ulType,
                                            uint32_t ulMode, IVideoRecvChannel2Observer_RealTime* pObserver,
                                            ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                                            IVideoSession2Obj* pSessionObj2, IVideoRecvChannel2** ppOut)
{
    const Settings settings{ulSSRC, uPayloadType, bNoTimestamp, ulType, ulMode, pObserver};
    return CreateComponent<CVideoRecvChannel2>(ppOut, settings, pTimeSchedule, pAllocator, pSessionObj2);
}

CVideoRecvChannel2::CVideoRecvChannel2()
    : m_threadDecoding(Site("Thread_Decoding"), std::bind_front(&CVideoRecvChannel2::PlayFrame, this))
{}

CVideoRecvChannel2::~CVideoRecvChannel2()
{
    // Both threads are told at once, so that neither goes on with what waits while the other is joined.
    {
        const CAutoLock lock(m_csRtp);
        m_bStopParsing = true;
        m_packets.clear();
        m_cvRtp.Wake();
    }
    m_threadDecoding.RequestStop();
    m_threadParsing.Join();
    m_threadDecoding.Stop(); // after the parsing thread, which may still have queued frames
    if (m_pSessionObj2)
        m_pSessionObj2->UnregisterRecv(m_settings.ulSSRC);

    m_pUnpacker.reset();
    m_pool.TraceUse(this, m_trace.szClass);
    m_poolBs.TraceUse(this, m_trace.szClass, "Bs ");
}

bool CVideoRecvChannel2::Init(const Settings& settings, ITimeSchedule* pTimeSchedule, IVideoFrameAllocator* pAllocator,
                              IVideoSession2Obj* pSessionObj2)
{
    m_settings = settings;
    const bool bStarted =
        Require(pTimeSchedule, "NULL == pTimeSchedule.") && Require(pAllocator, "NULL == pAllocator.") &&
        Require(pSessionObj2, "NULL == pSessionObj2.") &&
        Require(settings.uPayloadType <= kMaxPayloadType, "invalid payload type!") && InitCodec(pAllocator) &&
        Require(m_threadDecoding.Start(pTimeSchedule), "m_threadDecoding Create failed.") &&
        Require(m_threadParsing.Create<&CVideoRecvChannel2::Thread_Parsing>(this), "m_threadParsing Create failed.");
    if (!bStarted)
        return false;

    m_pSessionObj2 = pSessionObj2;
    m_pSessionObj2->RegisterRecv(settings.ulSSRC, this);
    return true;
}

bool CVideoRecvChannel2::Require(bool bCondition, const char* szFailure) const
{
    if (!bCondition)
        Site("Init").Error("%s", szFailure);
    return bCondition;
}

bool CVideoRecvChannel2::InitCodec(IVideoFrameAllocator* pAllocator)
{
    const uint32_t ulType = m_settings.ulType;
    if (ulType != kVideoChannelTypeH264 && ulType != kVideoChannelTypeH263) {
        Site("Init").Error("unknown video channel type! type = %d", ulType);
        return false;
    }
    m_pDecoder = MakeEither<IVideoDecoder2, CVideoDecoder2, CVideoDecoder2_H263>(ulType == kVideoChannelTypeH264);
    m_pPlugin = GetVideoUnpacker2Plugin(ulType);
    m_pUnpacker = MakeEither<IVideoUnpacker2, CVideoUnpacker2_NoTs, CVideoUnpacker2>(m_settings.bNoTimestamp);
    return Require(m_pDecoder != nullptr, "new m_pDecoder failed!") &&
           Require(m_pDecoder->Init(m_settings.ulMode, {}, pAllocator), "m_pDecoder->Init() failed!") &&
           Require(m_pUnpacker != nullptr, "new m_pUnpacker failed!") &&
           Require(m_pUnpacker->Init(ulType), "m_pUnpacker->Init() failed!");
}

KvResult CVideoRecvChannel2::NonDelegatingQueryInterface(const KvIid& iid, void** ppOut)
{
    return CImplements::NonDelegatingQueryInterface(iid == IVideoOutput::kIid ? IVideoRecvChannel2::kIid : iid, ppOut);
}

KvResult CVideoRecvChannel2::ReceiveRTPPacket(const uint8_t* pData, uint32_t ulLen, uint32_t ulArrivalMs)
{
    const TraceSite site = Site("ReceiveRTPPacket");
    if (!CheckPacketFits(site, pData, ulLen, "MAX_RTPPACKET_SIZE_VIDEO2", kMaxPacketSize))
        return kInvalidArgument;
    const std::optional<RtpPacket> packet = CheckRtpHeader(site, {pData, ulLen}, m_settings.ulSSRC);
    if (!packet)
        return kNothingDone;
    if (packet->pt != m_settings.uPayloadType) {
        site.Warning("unknown pt.this channel's pt = %d,received packet's pt = %d.", m_settings.uPayloadType,
                     packet->pt);
        // Such as the error correction of RFC 5109, which takes numbers of the same sequence.
        const CAutoLock lock(m_csRtp);
        if (m_foreignSeqs.size() < IVideoUnpacker2::kMaxPacketsWithoutMedia)
            m_foreignSeqs.push_back(packet->seq);
        return kNothingDone;
    }

    m_statistics.UpdateRecvStats(*packet, ulArrivalMs);
    m_pSessionObj2->OnRtpReceived();
    m_playClock.NotePacket(packet->timestamp);
    const uint32_t ulReceivedMs = NowMs();

    BufferPtr pBuffer = m_pool.AllocCopy({pData, ulLen});
    if (!pBuffer) {
        site.Error("m_pool.GetBuffer failed! size = %d", ulLen);
        return kOutOfMemory;
    }
    std::optional<DroppedPackets> dropped;
    {
        const CAutoLock lock(m_csRtp);
        m_packets.push_back({QueuedPacket::Kind::kRtp, std::move(pBuffer), ulArrivalMs, ulReceivedMs});
        m_ulPacketBytes += ulLen;
        if (m_packets.size() > kMaxQueuedPackets || m_ulPacketBytes > kMaxQueuedPacketBytes) {
            dropped = DropWaitingPackets();
            m_bPacketsDropped = !dropped->bKeptIntra;
            m_bCutBeforePackets = dropped->bKeptIntra;
        }
        m_cvRtp.Wake();
    }
    if (dropped)
        site.Warning("the parsing thread has fallen behind: %u packets of %u bytes dropped, %s. ssrc = %u.",
                     dropped->ulCount, dropped->ulBytes,
                     dropped->bKeptIntra ? "the rest goes on from an intra picture" : "none kept", m_settings.ulSSRC);
    return kOk;
}

// The parsing thread hears of a cut before an intra picture kept, and of one that kept none by the numbers missing.
CVideoRecvChannel2::DroppedPackets CVideoRecvChannel2::DropWaitingPackets()
{
    const size_t nFirstKept = FindIntraPicture();
    DroppedPackets dropped{.ulCount = static_cast<uint32_t>(nFirstKept), .bKeptIntra = nFirstKept < m_packets.size()};
    for (size_t i = 0; i < nFirstKept; ++i)
        dropped.ulBytes += m_packets[i].pBuffer->DataLength();
    m_packets.erase(m_packets.begin(), m_packets.begin() + static_cast<std::ptrdiff_t>(nFirstKept));
    m_ulPacketBytes -= dropped.ulBytes;
    return dropped;
}

// Where what is kept begins: back from the newest packet of an intra picture to the first of its time stamp after the
// last marker bit, as long as what is kept fits in the bound; past the last packet when nothing is kept.
size_t CVideoRecvChannel2::FindIntraPicture() const
{
    uint32_t ulBytes = 0;
    std::optional<uint32_t> intraTimestamp;
    for (size_t i = m_packets.size(); i > 0; --i) {
        const std::optional<RtpPacket> packet = RtpParsePacket(m_packets[i - 1].pBuffer->Bytes());
        if (intraTimestamp && (!packet || packet->marker || packet->timestamp != *intraTimestamp))
            return i;
        ulBytes += m_packets[i - 1].pBuffer->DataLength();
        if (m_packets.size() - i + 1 > kMaxQueuedPackets || ulBytes > kMaxQueuedPacketBytes)
            return m_packets.size();
        if (!intraTimestamp && packet && m_pPlugin->CarriesIntraPicture(packet->payload))
            intraTimestamp = packet->timestamp;
    }
    return intraTimestamp ? 0 : m_packets.size();
}

KvResult CVideoRecvChannel2::UpdateRefNTPTimestamp(uint64_t ullNTPTimestamp)
{
    const uint32_t ulNow = NowMs();
    m_playClock.SetAudioReference(ullNTPTimestamp, ulNow);
    Site("UpdateRefNTPTimestamp")
        .Info("ullNTPTimestamp = %" PRIu64 ", now = %u, ssrc = %d.", ullNTPTimestamp, ulNow, m_settings.ulSSRC);
    return kOk;
}

KvResult CVideoRecvChannel2::DumpToLog(const char* szTag)
{
    szTag = szTag ? szTag : "";
    Site("DumpToLog").Info("[%s],ssrc = %u,pt = %u", szTag, m_settings.ulSSRC, m_settings.uPayloadType);
    m_pDecoder->DumpToLog(szTag);
    m_pUnpacker->DumpToLog(szTag);
    return kOk;
}

bool CVideoRecvChannel2::GetRecvStats(RtcpReportBlock* pBlock)
{
    if (!m_statistics.GetRecvStats(*pBlock))
        return false;
    pBlock->ulSSRC = m_settings.ulSSRC;
    return true;
}

void CVideoRecvChannel2::SyncNTPTimestamp(uint32_t ulNtpLow, uint32_t ulNtpHigh, uint32_t ulRtpTimestamp)
{
    const uint64_t ullNtp = JoinWords(ulNtpLow, ulNtpHigh);
    const TraceSite site = Site("SyncNTPTimestamp");
    site.Info("ntp_ts = %" PRIu64 ", rtp_ts = %u, ssrc = %d.", ullNtp, ulRtpTimestamp, m_settings.ulSSRC);
    ReportRefusal refusal = ReportRefusal::kNone;
    (void)m_playClock.SetSenderReport(ullNtp, ulRtpTimestamp, &refusal);
    switch (refusal) {
    case ReportRefusal::kNone: break;
    case ReportRefusal::kInDoubt:
        site.Warning("the report disagrees with the last one taken: no picture waits for the reported time until "
                     "another agrees with either. ssrc = %d.",
                     m_settings.ulSSRC);
        break;
    case ReportRefusal::kStale:
        site.Warning("the report agrees with the last one taken but is no newer: it ends no doubt, and is not taken. "
                     "ssrc = %d.",
                     m_settings.ulSSRC);
        break;
    case ReportRefusal::kFarFromPackets:
        site.Warning("the report's time stamp is over a second from the newest packet's: it is not taken. ssrc = %d.",
                     m_settings.ulSSRC);
        break;
    }
    // A picture that waits for the time that the report in force gave it looks again, whether this one is taken or not.
    m_threadDecoding.InterruptWait();
}

void CVideoRecvChannel2::RequestRecovering()
{
    if (!m_settings.pObserver)
        return;
    if (const CAutoLock lock(m_csRecovery); !m_recoveryRequests.Allows(NowMs(), kRecoveryPeriodMs))
        return m_trace.Info("RequestRecovering(), filtered. m_ssrc = %d.", m_settings.ulSSRC);
    m_trace.Info("RequestRecovering(), m_pObserver->OnAskForRecoverSequence. m_ssrc = %d.", m_settings.ulSSRC);
    (void)m_settings.pObserver->OnAskForRecoverSequence(); // the observer's answer is not looked at
}

void CVideoRecvChannel2::Thread_Parsing()
{
    while (std::optional<TakenPackets> taken = TakePackets()) {
        if (taken->bDropped)
            RequestRecovering();
        if (taken->bCut)
            m_pUnpacker->CutBefore(*RtpParsePacket(taken->packets.front().pBuffer->Bytes()));
        ProcessRtpPacket(std::move(taken->packets), taken->foreignSeqs);
    }
}

// Waits for packets, or for a drop that left none; nothing once stopped. The foreign packets come with them, as they
// wake no one.
std::optional<CVideoRecvChannel2::TakenPackets> CVideoRecvChannel2::TakePackets()
{
    const CAutoLock lock(m_csRtp);
    m_cvRtp.WaitUntil(m_csRtp, [this]() VANTU_REQUIRES(m_csRtp) {
        return m_bStopParsing || !m_packets.empty() || m_bPacketsDropped;
    });
    if (m_bStopParsing)
        return std::nullopt;
    m_ulPacketBytes = 0;
    return TakenPackets{std::exchange(m_packets, {}), std::exchange(m_foreignSeqs, {}),
                        std::exchange(m_bPacketsDropped, false), std::exchange(m_bCutBeforePackets, false)};
}

// A packet at a time, as when the channel keeps up: however far it fell behind, the frames that a packet completes
// go to the decoding thread at once, not after the packets queued behind it, and a Destroy waits for one packet's
// work at most.
void CVideoRecvChannel2::ProcessRtpPacket(std::vector<QueuedPacket> packets, std::span<const uint16_t> foreignSeqs)
{
    for (const uint16_t usSeq : foreignSeqs)
        m_pUnpacker->NotePacketWithoutMedia(usSeq);
    for (QueuedPacket& packet : packets) {
        if (m_bStopParsing.load(std::memory_order_relaxed))
            return;
        m_rateLog.UpdateRecvStat(m_settings.ulSSRC, CRecvRateLog::Packet::kMedia, packet.pBuffer->DataLength(),
                                 packet.ulArrivalMs);
        m_pUnpacker->FeedRtpPacket(std::move(packet.pBuffer));
        std::vector<UnpackedFrame> frames = m_pUnpacker->Produce(m_poolBs);
        for (UnpackedFrame& frame : frames) {
            frame.ulArrivalMs = packet.ulReceivedMs;
            m_trace.Info("ProcessRtpPacket(), built bitstream info, timestamp_90K =%u,seqFirst = %u,seqLast = %u,"
                         "bIntegrated =%d,unit_num =%u,total_unit_size =%u.",
                         frame.timestamp_90K, frame.seqFirst, frame.seqLast, frame.bIntegrated,
                         static_cast<uint32_t>(frame.units.size()), frame.Size());
            if (!frame.bIntegrated)
                RequestRecovering();
        }
        if (!frames.empty())
            QueueFrames(std::move(frames));
    }
}

// A picture given up goes before what is kept, so that the decoder uses none of the dropped pictures' references.
void CVideoRecvChannel2::QueueFrames(std::vector<UnpackedFrame> frames)
{
    const auto pushed = m_threadDecoding.PushWithin(
        std::move(frames), kMaxQueuedPictures, [](const UnpackedFrame& frame) { return frame.bIntra; }, UnpackedFrame{},
        [](const UnpackedFrame& frame) {
            return frame.units.empty() ? std::nullopt : std::optional(frame.ulArrivalMs);
        });
    const TraceSite site = Site("Thread_Parsing");
    site.Info("m_listBsData.size() = %u,m_ulBsDataTotalSize = %u.", pushed.backlog.ulCntBufferedBsData,
              pushed.backlog.ulBytes);
    if (pushed.ulDropped == 0)
        return;
    site.Warning("the decoding thread has fallen behind: %u pictures of %u bytes dropped, %s. ssrc = %u.",
                 pushed.ulDropped, pushed.ulDroppedBytes,
                 pushed.bKeptRestart ? "the rest goes on from an intra picture" : "none kept", m_settings.ulSSRC);
    if (!pushed.bKeptRestart)
        RequestRecovering();
}

void CVideoRecvChannel2::PlayFrame(const UnpackedFrame& frame, PlayBacklog backlog)
{
    const RefPtr<IVideoFrame> pPicture = ProcessBsData(frame);
    if (!pPicture)
        return;

    const RoomPlayTime time =
        m_playClock.GetPlayTime_Smooth(frame.timestamp_90K, backlog.ulCntBufferedBsData, frame.ulArrivalMs);
    const TraceSite site = Site("ProcessBsData");
    TracePlayTime(site, time, frame.timestamp_90K, NowMs());
    if (time.bReportGivenUp)
        site.Warning("the far end's time would show the picture over 5 s after it came: its report is given up. "
                     "timestamp_90K = %u,arrival = %u.",
                     frame.timestamp_90K, frame.ulArrivalMs);
    const auto dropLate = [&] {
        site.Warning("the picture came over 5 s ago, and is dropped. timestamp_90K = %u,arrival = %u.",
                     frame.timestamp_90K, frame.ulArrivalMs);
    };
    if (time.bTooLate)
        return dropLate();
    if (!WaitForPlayTime(time.ulDelayMs))
        return;
    // A busy machine may end the wait late.
    if (CRoomPlayClock::CameTooLongAgo(frame.ulArrivalMs, NowMs()))
        return dropLate();
    if (m_settings.pObserver && time.bNtpValid)
        // The observer's answer is not looked at.
        (void)m_settings.pObserver->OnFrameNtpTime(LowWord(time.ullFrameNTPTimeMs), HighWord(time.ullFrameNTPTimeMs));

    const uint32_t ulNow = NowMs();
    m_output.DoDeliverVideo(pPicture.Get(), ulNow, nullptr);
    Site("Thread_Decoding").Info("CVideoOutput::DoDeliverVideo use time = %u.", NowMs() - ulNow);
}

// The far end's newest sender report counts: one that comes during the wait may say that the picture is due already,
// and then neither it nor those queued behind it are held for a time that no longer holds.
bool CVideoRecvChannel2::WaitForPlayTime(uint32_t ulDelayMs)
{
    for (;;) {
        switch (m_threadDecoding.WaitForPlayTimeUnlessInterrupted(ulDelayMs)) {
        case CPlayTimer::WaitEnd::kReached: return true;
        case CPlayTimer::WaitEnd::kStopped: return false;
        case CPlayTimer::WaitEnd::kInterrupted:
            ulDelayMs = m_playClock.GetRemainingDelay();
            Site("Thread_Decoding").Info("play time looked at again after a sender report. delayMs =%u.", ulDelayMs);
            break;
        }
    }
}

RefPtr<IVideoFrame> CVideoRecvChannel2::ProcessBsData(const UnpackedFrame& frame)
{
    const auto traceStep = [&](const char* szStep) {
        m_trace.Info("ProcessBsData(), %s, timestamp_90K = %u,total_unit_size = %u", szStep, frame.timestamp_90K,
                     frame.Size());
    };
    if (frame.units.empty()) {
        traceStep("bs cut off");
        m_pDecoder->SetBsCutOffMark();
        return nullptr;
    }

    traceStep("begin decoding");
    IVideoDecoder2::Outcome outcome = m_pDecoder->DecodeFrame(frame.units);
    if (outcome.pFrame)
        traceStep("end decoding");
    else
        Site("ProcessBsData")
            .Error("m_pDecoder->DecodeFrame failed! timestamp_90K = %u,total_unit_size = %u", frame.timestamp_90K,
                   frame.Size());
    if (outcome.bNeedsRecovery)
        RequestRecovering();
    return std::move(outcome.pFrame);
}

} // namespace vantu
